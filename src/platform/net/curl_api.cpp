/*
 * Fills a table of libcurl functions from a shared library opened at run time and starts libcurl.
 * The first Get does the work and leaves the table, a success flag and a failure reason in static
 * storage, which later calls read back. OpenAhead acts on the same library object that Get
 * resolves its names from.
 */
#include "platform/net/curl_api.hpp"

#include <mutex>

#include "platform/engine/lazy_library.hpp"

namespace vk::curl {
namespace {

LazyLibrary& Library() {
    static LazyLibrary library("libcurl.so.4");
    return library;
}

}  // namespace

const Api* Get(std::string* error) {
    static Api api;
    static bool ok = false;
    static std::string why;
    static std::once_flag once;
    // Threads that arrive during the first call wait for it to end. A failure returns normally, so
    // call_once counts it as done: it is not tried again, and later calls report the same reason.
    std::call_once(once, [] {
        LazyLibrary::Calls get(Library());
        get(api.global_init, "curl_global_init");
        get(api.easy_init, "curl_easy_init");
        get(api.easy_cleanup, "curl_easy_cleanup");
        get(api.easy_setopt, "curl_easy_setopt");
        get(api.easy_getinfo, "curl_easy_getinfo");
        get(api.easy_perform, "curl_easy_perform");
        get(api.easy_strerror, "curl_easy_strerror");
        get(api.multi_init, "curl_multi_init");
        get(api.multi_cleanup, "curl_multi_cleanup");
        get(api.multi_add_handle, "curl_multi_add_handle");
        get(api.multi_remove_handle, "curl_multi_remove_handle");
        get(api.multi_perform, "curl_multi_perform");
        get(api.multi_info_read, "curl_multi_info_read");
        get(api.multi_poll, "curl_multi_poll");
        get(api.slist_append, "curl_slist_append");
        get(api.slist_free_all, "curl_slist_free_all");
        if (!get.ok()) {
            why = get.why();
            return;
        }
        if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            why = "libcurl did not start";
            return;
        }
        ok = true;
    });
    // On success *error is left as it was, so callers test the returned pointer, not the string.
    if (!ok && error) *error = why;
    return ok ? &api : nullptr;
}

void OpenAhead() {
    Library().OpenAhead();
}

}  // namespace vk::curl
