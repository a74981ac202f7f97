#include "platform/data/object_file.hpp"

namespace vk {

namespace {
constexpr char kMagic[4] = {'V', 'K', 'O', 'B'};
constexpr std::uint8_t kLayout = 1;

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}
}  // namespace

Bytes EncodeObject(std::string_view recordType, const OrderedJson& value) {
    Bytes out(kMagic, kMagic + 4);
    out.push_back(kLayout);
    auto n = static_cast<std::uint16_t>(std::min<std::size_t>(recordType.size(), 0xffff));
    out.push_back(static_cast<std::uint8_t>(n & 0xff));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.insert(out.end(), recordType.begin(), recordType.begin() + n);
    OrderedJson::to_cbor(value, out);
    return out;
}

std::optional<nlohmann::json> DecodeObject(const Bytes& bytes, std::string_view recordType,
                                           std::string* error) {
    if (bytes.size() < 7 || !std::equal(kMagic, kMagic + 4, bytes.begin())) {
        SetError(error, "not an object file");
        return std::nullopt;
    }
    if (bytes[4] != kLayout) {
        SetError(error, "object file layout " + std::to_string(bytes[4]) + " is not known");
        return std::nullopt;
    }
    std::size_t n = bytes[5] | static_cast<std::size_t>(bytes[6]) << 8;
    if (bytes.size() < 7 + n) {
        SetError(error, "truncated object file");
        return std::nullopt;
    }
    std::string_view type(reinterpret_cast<const char*>(bytes.data()) + 7, n);
    if (type != recordType) {
        SetError(error, "the file holds a " + std::string(type) + ", not a " + std::string(recordType));
        return std::nullopt;
    }
    auto value = ParseCborValue(bytes.data() + 7 + n, bytes.size() - 7 - n);
    if (!value) {
        SetError(error, "damaged or truncated record");
        return std::nullopt;
    }
    return value;
}

}  // namespace vk
