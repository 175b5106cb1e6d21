// The reading rules of the input files over a whole content held in memory:
// one position and one pending-failure flag, no blocks. The fuzz targets
// compare the block-wise reader with it.
#ifndef Q7R_FUZZ_READING_MODEL_H_
#define Q7R_FUZZ_READING_MODEL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numeric/extended.h"
#include "numeric/number_token.h"
#include "numeric/score.h"

namespace q7r::fuzz {

inline constexpr char kMark = '\x1A';

inline bool EndsToken(char ch) { return static_cast<unsigned char>(ch) <= 0x20; }

// The reading rules over the whole content, one position, one pending flag.
class Model {
 public:
  explicit Model(std::string_view content) : content_(content) {}

  bool pending = false;

  char ReadCharacter() {
    if (pending) return kMark;
    return at_ < content_.size() ? content_[at_++] : kMark;
  }
  std::string ReadLineText(std::size_t maxLength) {
    std::string text;
    if (pending) return text;
    while (text.size() < maxLength && at_ < content_.size() && content_[at_] != '\r' &&
           content_[at_] != kMark) {
      text.push_back(content_[at_++]);
    }
    return text;
  }
  void SkipToNextLine() {
    if (pending) return;
    while (at_ < content_.size() && content_[at_] != kMark) {
      if (content_[at_++] == '\r') {
        if (at_ < content_.size() && content_[at_] == '\n') ++at_;
        return;
      }
    }
  }
  std::int32_t ReadIntegerValue() {
    std::string token;
    if (!Token(32, &token)) return 0;
    const std::optional<std::int32_t> value = ParseIntegerToken(token);
    pending = !value;
    return value.value_or(0);
  }
  Extended ReadScoreValue() {
    std::string token;
    if (!Token(64, &token)) return Extended();
    const std::optional<Extended> value = ParseRealToken(token);
    pending = !value;
    return value.value_or(Extended());
  }
  Score ReadScore() {
    const std::optional<Score> stored = Score::Store(ReadScoreValue());
    if (!stored) pending = true;
    return stored.value_or(Score());
  }
  // Whether every byte has been read: ReadCharacter then gives the end.
  bool AtEnd() const { return at_ == content_.size(); }

 private:
  bool Token(std::size_t limit, std::string* token) {
    if (pending) return false;
    while (at_ < content_.size() && content_[at_] != kMark && EndsToken(content_[at_])) ++at_;
    if (at_ == content_.size() || content_[at_] == kMark) return false;
    while (token->size() < limit && at_ < content_.size() && !EndsToken(content_[at_])) {
      token->push_back(content_[at_++]);
    }
    return true;
  }

  std::string_view content_;
  std::size_t at_ = 0;
};

}  // namespace q7r::fuzz

#endif  // Q7R_FUZZ_READING_MODEL_H_
