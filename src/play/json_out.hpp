#pragma once
// JSON text written as it is made, in chunks, into a string or straight to a
// file. Numbers and strings come out as nlohmann's dump() writes them (floats
// by their shortest decimal form, text that is not UTF-8 replaced), so the
// output matches what the JSON tree gave, without building the tree.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

class JsonOut {
  public:
    explicit JsonOut(std::string& text) : text_(&text) {}
    explicit JsonOut(std::FILE* file) : file_(file) {}
    ~JsonOut() { Flush(); }
    JsonOut(const JsonOut&) = delete;
    JsonOut& operator=(const JsonOut&) = delete;

    // Text that needs no escaping: punctuation and quoted keys.
    void Raw(std::string_view text) {
        if (text.size() > kSize - used_) Drain();
        if (text.size() > kSize) return Write(text.data(), text.size());
        text.copy(buf_ + used_, text.size());
        used_ += text.size();
    }
    void Char(char c) {
        if (used_ == kSize) Drain();
        buf_[used_++] = c;
    }
    void Int(long long value);
    void Float(float value);
    void Null() { Raw("null"); }
    // Quoted and escaped; each byte that does not start a well-formed UTF-8
    // sequence, and each sequence cut short, becomes U+FFFD.
    void String(std::string_view text);

    void Flush() { Drain(); }
    // False once a write to the file failed.
    bool ok() const { return ok_; }

  private:
    static constexpr size_t kSize = 1 << 16;
    static constexpr size_t kNumber = 32;  // room for any number

    char* Room(size_t n) {
        if (n > kSize - used_) Drain();
        return buf_ + used_;
    }
    void Drain() {
        Write(buf_, used_);
        used_ = 0;
    }
    void Write(const char* data, size_t n);

    std::string* text_ = nullptr;
    std::FILE* file_ = nullptr;
    bool ok_ = true;
    size_t used_ = 0;
    char buf_[kSize];

    // Songs repeat their floats (a chord's start, note lengths, velocities),
    // so recent ones keep their text: a direct-mapped cache on the bits.
    static constexpr int kCacheBits = 12;
    static constexpr size_t kSlots = size_t{1} << kCacheBits;
    uint32_t cachedBits_[kSlots];
    uint8_t cachedLength_[kSlots] = {};  // 0: empty
    char cachedText_[kSlots][24];
};

// A float as nlohmann's dump() writes the double of its to_chars text, but
// with the shortest digits of that double; writes at most 24 characters and
// returns their end.
char* FormatJsonFloat(char* out, float value);
