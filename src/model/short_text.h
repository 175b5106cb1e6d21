// ShortText: a text of 0 to 80 single-byte characters. Storing a longer text
// keeps its first 80 characters; bytes are kept exactly as given.
#ifndef Q7R_MODEL_SHORT_TEXT_H_
#define Q7R_MODEL_SHORT_TEXT_H_

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace q7r {

class ShortText {
 public:
  static constexpr std::size_t kCapacity = 80;

  ShortText() = default;
  ShortText(std::string_view text) { Assign(text); }  // NOLINT: a text converts by cutting

  void Assign(std::string_view text) {
    length_ = text.size() < kCapacity ? text.size() : kCapacity;
    for (std::size_t i = 0; i < length_; ++i) chars_[i] = text[i];
  }
  // Appends one character unless the text is already full.
  void Append(char ch) {
    if (length_ < kCapacity) chars_[length_++] = ch;
  }
  // Appends as many of the characters as still fit.
  void Append(std::string_view text) {
    const std::size_t count = text.size() < kCapacity - length_ ? text.size() : kCapacity - length_;
    if (count > 0) std::memcpy(chars_.data() + length_, text.data(), count);
    length_ += count;
  }
  void Clear() { length_ = 0; }

  std::size_t size() const { return length_; }
  bool full() const { return length_ == kCapacity; }
  std::string_view view() const { return std::string_view(chars_.data(), length_); }
  friend bool operator==(const ShortText& a, const ShortText& b) { return a.view() == b.view(); }

 private:
  std::array<char, kCapacity> chars_{};
  std::size_t length_ = 0;
};

}  // namespace q7r

#endif  // Q7R_MODEL_SHORT_TEXT_H_
