#pragma once
// A shared library opened when first needed rather than at program start.
// Linked in, libcurl, libpq and libnotify pull in some sixty more libraries
// (TLS, Kerberos, LDAP, GLib...) that every start, offline too, would map and
// relocate before main; most runs never use a Postgres store or show a
// desktop notification.
//
//   static vk::LazyLibrary pq("libpq.so.5");
//   auto connect = pq.Get<decltype(&PQconnectdb)>("PQconnectdb");  // null if missing
#include <mutex>
#include <string>
#include <thread>

namespace vk {

class LazyLibrary {
  public:
    explicit LazyLibrary(const char* soname) : soname_(soname) {}
    ~LazyLibrary();
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Opens the library once (any thread; others wait). False when it cannot
    // be opened; error() then says why.
    bool Open();
    // Opens it on a thread of its own, so the first use does not wait.
    void OpenAhead();
    const std::string& error() const { return error_; }
    const char* soname() const { return soname_; }

    // A symbol of the library or of those it pulled in; null when missing.
    void* Symbol(const char* name);
    template <class F>
    F Get(const char* name) {
        return reinterpret_cast<F>(Symbol(name));
    }

    // Fills a table of the library's calls in turn. After the library fails
    // to open or a call is missing, the rest stay null and why() says which.
    class Calls {
      public:
        explicit Calls(LazyLibrary& lib);
        template <class F>
        Calls& operator()(F& fn, const char* name) {
            if (ok_) {
                fn = lib_.Get<F>(name);
                if (!fn) Missing(name);
            }
            return *this;
        }
        bool ok() const { return ok_; }
        const std::string& why() const { return why_; }

      private:
        void Missing(const char* name);
        LazyLibrary& lib_;
        bool ok_;
        std::string why_;
    };

  private:
    const char* soname_;
    std::once_flag once_;
    void* handle_ = nullptr;
    std::string error_;
    std::mutex aheadMutex_;
    std::thread ahead_;
};

}  // namespace vk
