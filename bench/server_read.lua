-- wrk: challenge list reads; BENCH_DELAY_MS makes each connection wait between reads, for a set offered rate.
local pause = tonumber(os.getenv("BENCH_DELAY_MS") or "")
if pause then
  delay = function() return pause end
end
