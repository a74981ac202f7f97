-- wrk: score posts as the game sends them, for a spread of players.
local function encode(s)
  return (s:gsub("[^%w%-_%.~]", function(c) return string.format("%%%02X", string.byte(c)) end))
end
request = function()
  local id = "bench-" .. math.random(1, 5000)
  local entry = '{"id":"' .. id .. '","name":"Bench ' .. id .. '","sub":"load test","score":' .. math.random(0, 9999999) .. '}'
  return wrk.format("POST", "/addme", {["Content-Type"] = "application/x-www-form-urlencoded"}, "data=" .. encode(entry))
end
-- BENCH_DELAY_MS: each connection waits this long between posts, for a set offered rate.
local pause = tonumber(os.getenv("BENCH_DELAY_MS") or "")
if pause then
  delay = function() return pause end
end
