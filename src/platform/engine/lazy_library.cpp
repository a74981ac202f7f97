/*
 * Opens a shared library once, on first need or ahead on a background thread, and looks up its
 * symbols by name. Symbol, Calls and the thread pass through Open, so handle_ is settled before
 * Symbol reads it.
 */
#include "platform/engine/lazy_library.hpp"

#include <dlfcn.h>

namespace vk {

LazyLibrary::~LazyLibrary() {
    std::lock_guard lock(aheadMutex_);
    if (ahead_.joinable()) ahead_.join();
    // The library stays mapped: objects it made may outlive this holder.
}

bool LazyLibrary::Open() {
    std::call_once(once_, [this] {
        handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            error_ = std::string("cannot open ") + soname_ + (why ? std::string(": ") + why : std::string());
        }
    });
    return handle_ != nullptr;
}

void LazyLibrary::OpenAhead() {
    std::lock_guard lock(aheadMutex_);
    // The thread stays joinable until the destructor joins it, so repeated calls start only one.
    if (ahead_.joinable()) return;
    ahead_ = std::thread([this] { Open(); });
}

void* LazyLibrary::Symbol(const char* name) {
    if (!Open()) return nullptr;
    return dlsym(handle_, name);
}

LazyLibrary::Calls::Calls(LazyLibrary& lib) : lib_(lib), ok_(lib.Open()) {
    if (!ok_) why_ = lib.error();
}

void LazyLibrary::Calls::Missing(const char* name) {
    ok_ = false;
    why_ = std::string(lib_.soname()) + " has no " + name;
}

}  // namespace vk
