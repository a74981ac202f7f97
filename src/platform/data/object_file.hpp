#pragma once
// Object files: one record per file, kept by field name so a later build
// (with added or removed fields) still reads an earlier file.
//
// Layout: the magic "VKOB", one byte of layout version, the record type's
// length (2 bytes, little-endian) and name, then the record as CBOR with
// its field names. A file of another type, truncated or damaged, reads as
// nothing.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data/files.hpp"
#include "platform/data/record.hpp"

namespace vk {

Bytes EncodeObject(std::string_view recordType, const OrderedJson& value);
// The record's value when bytes hold an object file of recordType; else nothing, with the reason in error.
std::optional<nlohmann::json> DecodeObject(const Bytes& bytes, std::string_view recordType,
                                           std::string* error = nullptr);

// Written atomically (the old file stays on failure).
template <Record T>
bool SaveObjectFile(const std::filesystem::path& path, const T& value, std::string* error = nullptr) {
    return WriteFileAtomic(path, EncodeObject(T::kRecordType, ToJson(value)), error);
}

// The record of an object file's bytes (constructor defaults for fields it lacks), or nothing.
template <Record T>
std::optional<T> DecodeObjectAs(const Bytes& bytes, std::string* error = nullptr) {
    auto value = DecodeObject(bytes, T::kRecordType, error);
    if (!value) return std::nullopt;
    T out{};
    if (!FromJson(*value, out)) {
        if (error) *error = "the record is not an object";
        return std::nullopt;
    }
    return out;
}

// A fresh record (constructor defaults for fields the file lacks), or nothing.
template <Record T>
std::optional<T> LoadObjectFile(const std::filesystem::path& path, std::string* error = nullptr) {
    auto bytes = ReadFileBytes(path, error);
    if (!bytes) return std::nullopt;
    return DecodeObjectAs<T>(*bytes, error);
}

}  // namespace vk
