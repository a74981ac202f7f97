/*
 * Turns a list of argument strings into an AppOptions value in one left-to-right pass, and holds
 * the process-wide instance. Parse fills a fresh local object and stops at the first bad flag or
 * value, so a failed parse yields an error text and no half-filled options. It never touches the
 * instance behind Get; the caller has to store the result there. When a flag is repeated, the
 * later value wins.
 */
#include "platform/engine/options.hpp"

#include <charconv>
#include <cstdlib>

namespace vk {

AppOptions& AppOptions::Get() {
    static AppOptions o;
    return o;
}

const char* AppOptions::Usage() {
    return "usage: velkari [--data-dir DIR] [--headless] [--fixed-step S] [--frames N] "
           "[--screenshot FILE] [--log FILE] [--offline] [--autoplay] [--size WxH] [--notification ID] "
           "[--input FILE] [--seed N]";
}

namespace {
// An empty string is refused first because strtod would stop at its terminator and pass the end
// test. Trailing text fails, as in "0.5s", where the scan stops at the s. strtod also reads "inf"
// and "nan", so the caller must check the range.
bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);  // the C locale: the app never changes LC_NUMERIC
    return end && *end == '\0';
}
// Stricter than ParseDouble: from_chars skips no blanks and takes no leading plus sign. Overflow
// shows up in ec, and the pointer test refuses a partly read value such as "12ab".
bool ParseLong(const std::string& s, long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

std::optional<AppOptions> AppOptions::Parse(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Advances the loop's own index, so the value is not read again as a flag. Whatever comes
        // next is taken, even text starting with dashes: "--log --offline" sets the log file to
        // "--offline".
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
            if (o.dataDir.empty()) {
                error = "empty --data-dir";
                return std::nullopt;
            }
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fixed-step") {
            if (!value(v)) return std::nullopt;
            // Written as !(x > 0) so that NaN, which fails every ordered comparison, is refused
            // too.
            if (!ParseDouble(v, o.fixedStep) || !(o.fixedStep > 0) || o.fixedStep > 1) {
                error = "bad --fixed-step: " + v;
                return std::nullopt;
            }
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            // ParseLong accepts a minus sign, so -1, the default that means no frame limit, has to
            // be refused here; 0 is allowed.
            if (!ParseLong(v, o.frames) || o.frames < 0) {
                error = "bad --frames: " + v;
                return std::nullopt;
            }
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--log") {
            if (!value(o.logFile)) return std::nullopt;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            auto x = v.find('x');
            long w = 0, h = 0;
            // For "540x960" the x is at 3, giving "540" and "960". "540x" fails on its empty
            // height. The limits also keep the casts to int lossless.
            if (x == std::string::npos || !ParseLong(v.substr(0, x), w) || !ParseLong(v.substr(x + 1), h) ||
                w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "bad --size: " + v;
                return std::nullopt;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--notification") {
            if (!value(v)) return std::nullopt;
            long id = 0;
            // The number serves only as a check; the option keeps the text as typed, so "007"
            // stays "007".
            if (!ParseLong(v, id) || id < 1 || id > 2147483647L) {
                error = "bad --notification: " + v;
                return std::nullopt;
            }
            o.notification = v;
        } else if (a == "--input") {
            if (!value(o.inputScript)) return std::nullopt;
            if (o.inputScript.empty()) {
                error = "empty --input";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            // The upper limit is the largest value that fits the std::uint32_t taken by
            // Random::Seed.
            if (!ParseLong(v, o.seed) || o.seed < 0 || o.seed > 4294967295L) {
                error = "bad --seed: " + v;
                return std::nullopt;
            }
        } else {
            error = "unknown flag: " + a;
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace vk
