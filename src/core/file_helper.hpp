#pragma once
// Whole records as object files in the data folder.
#include <optional>
#include <string>

#include "core/x_loader.hpp"
#include "platform/data/object_file.hpp"
#include "platform/engine/log.hpp"

class FileHelper {
public:
    // The name goes through the store's cleaning, so no outside text reaches
    // outside the data folder.
    static std::filesystem::path PathOf(const std::string& name) {
        return vk::DataPath(XLoader::ValidateFileName(name));
    }

    template <vk::Record T>
    static bool SaveObjectToLocal(const T& value, const std::string& name) {
        if (XLoader::ValidateFileName(name).empty()) {
            vk::Log::Error("Save file error: the file name is empty");
            return false;
        }
        std::string error;
        if (!vk::SaveObjectFile(PathOf(name), value, &error)) {
            vk::Log::Error("Save file error: " + error);
            return false;
        }
        return true;
    }

    // missing: the level of the line for a file that is not there (a first start expects some).
    template <vk::Record T>
    static std::optional<T> LoadObjectFromLocal(const std::string& name,
                                                vk::LogLevel missing = vk::LogLevel::Error) {
        std::string clean = XLoader::ValidateFileName(name);
        std::filesystem::path path = PathOf(name);
        std::error_code ec;
        if (clean.empty() || !std::filesystem::is_regular_file(path, ec)) {
            vk::Log::Write(missing, name + " can not be found: " + path.string());
            return std::nullopt;
        }
        std::string error;
        auto value = vk::LoadObjectFile<T>(path, &error);
        if (!value) vk::Log::Error(name + " can not be read: " + error);
        return value;
    }
};
