/*
 * Turns JSON text or CBOR bytes into nlohmann value trees, giving nullopt for input that is
 * malformed or nested too deeply. The public functions differ in input format and tree type and
 * share Parse. It feeds the library's parse events to a DepthLimitedSax, which builds the tree as
 * they arrive.
 */
#include <nlohmann/json.hpp>

#include "platform/data/record.hpp"

namespace vk {

namespace {
// The library builds, copies and frees values recursively, so deep nesting
// in a damaged or hostile file would overflow the stack; stop early instead.
constexpr std::size_t kMaxDepth = 256;

template <class Json>
class DepthLimitedSax : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;
    explicit DepthLimitedSax(Json& root) : Base(root, false) {}
    // Returning false stops the parse. Objects and arrays share the counter, so 256 open
    // containers in any mix pass and the 257th is refused before it is built.
    bool start_object(std::size_t n) { return ++depth_ <= kMaxDepth && Base::start_object(n); }
    bool start_array(std::size_t n) { return ++depth_ <= kMaxDepth && Base::start_array(n); }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }

private:
    std::size_t depth_ = 0;
};

template <class Json = nlohmann::json, class It>
std::optional<Json> Parse(It first, It last, nlohmann::json::input_format_t format) {
    try {
        Json root;
        DepthLimitedSax<Json> sax(root);
        // The last argument demands that the input end after one value, so "1 2" is rejected.
        if (!Json::sax_parse(first, last, &sax, format, true)) return std::nullopt;
        if (root.is_discarded()) return std::nullopt;
        return root;
    } catch (const std::exception&) {
        // The handler can throw even when built with false, for instance when a CBOR header
        // declares more elements than a container can hold, or when memory runs out.
        return std::nullopt;
    }
}
}  // namespace

std::optional<nlohmann::json> ParseJsonValue(std::string_view text) {
    return Parse(text.begin(), text.end(), nlohmann::json::input_format_t::json);
}

std::optional<nlohmann::ordered_json> ParseOrderedJsonValue(std::string_view text) {
    return Parse<nlohmann::ordered_json>(text.begin(), text.end(), nlohmann::json::input_format_t::json);
}

std::optional<nlohmann::json> ParseCborValue(const std::uint8_t* data, std::size_t size) {
    return Parse(data, data + size, nlohmann::json::input_format_t::cbor);
}

}  // namespace vk
