// A tag parser as strict as XML for the export tests' web pages, and the
// elements it gives.
#ifndef Q7R_TESTS_EXPORT_TAG_PARSER_H_
#define Q7R_TESTS_EXPORT_TAG_PARSER_H_

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace q7r::testing {

// A parsed element: its tag, attributes, children and the text directly
// inside it, with references resolved.
struct Element {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::unique_ptr<Element>> children;
  std::string text;

  // A missing attribute and an empty one both give "", so a test for "" can't tell them apart.
  std::string Attribute(const std::string& name) const {
    for (const auto& [key, value] : attributes) {
      if (key == name) return value;
    }
    return "";
  }
  // The text of the element and everything inside it.
  std::string AllText() const {
    std::string all = text;
    for (const auto& child : children) all += child->AllText();
    return all;
  }
  // Goes depth first and adds an element before its descendants, so matches come in page order,
  // nested ones included. The element it is called on is never a match itself.
  void Collect(const std::string& name, std::vector<const Element*>& found) const {
    for (const auto& child : children) {
      if (child->tag == name) found.push_back(child.get());
      child->Collect(name, found);
    }
  }
  // The pointers belong to the tree and are valid only as long as its root is kept.
  std::vector<const Element*> All(const std::string& name) const {
    std::vector<const Element*> found;
    Collect(name, found);
    return found;
  }
};

// A tag parser as strict as XML: every element closed in order (an empty
// one as <x />), every attribute value quoted, and no "<" or "&" in text
// but as the start of a tag or of one of the five references. Failures are
// test failures.
class TagParser {
 public:
  // Keeps a reference, not a copy. A temporary string will do only if Parse is called in the same
  // full expression.
  explicit TagParser(const std::string& text) : text_(text) {}

  std::unique_ptr<Element> Parse() {
    auto root = std::make_unique<Element>();
    // The elements still open, innermost last. At the bottom is a root without a tag that stands
    // for the whole page; it is never popped, so back() always has an element to give.
    std::vector<Element*> open = {root.get()};
    const std::string doctype = "<!DOCTYPE html>";
    EXPECT_EQ(text_.compare(0, doctype.size(), doctype), 0);
    at_ = doctype.size();
    while (at_ < text_.size()) {
      if (text_[at_] != '<') {
        open.back()->text += Text();
        continue;
      }
      if (text_.compare(at_, 2, "</") == 0) {
        at_ += 2;
        const std::string name = Name();
        Expect('>');
        // A wrong closing tag ends the parse, since the nesting after it would mean nothing. The
        // caller gets the tree built so far, never null.
        if (open.size() < 2 || open.back()->tag != name) {
          ADD_FAILURE() << "</" << name << "> closes <" << open.back()->tag << ">";
          return root;
        }
        open.pop_back();
        continue;
      }
      ++at_;
      auto element = std::make_unique<Element>();
      element->tag = Name();
      bool empty = false;
      for (;;) {
        Blanks();
        if (text_.compare(at_, 2, "/>") == 0) {
          at_ += 2;
          empty = true;
          break;
        }
        if (Peek() == '>') {
          ++at_;
          break;
        }
        const std::string key = Name();
        Expect('=');
        Expect('"');
        // The value runs to the next quote, so a ">" inside it doesn't end the tag. If the text
        // stops within a tag, no quote is found, and this check ends the loop.
        const std::size_t end = text_.find('"', at_);
        if (key.empty() || end == std::string::npos) {
          ADD_FAILURE() << "bad attribute in <" << element->tag << "> at " << at_;
          return root;
        }
        element->attributes.emplace_back(key, Resolve(text_.substr(at_, end - at_)));
        at_ = end + 1;
      }
      // Taken before the move empties the pointer. It stays valid while the list of children
      // grows, because the elements themselves are on the heap and don't move.
      Element* added = element.get();
      open.back()->children.push_back(std::move(element));
      if (!empty) open.push_back(added);
    }
    EXPECT_EQ(open.size(), 1U) << "unclosed <" << open.back()->tag << ">";
    return root;
  }

 private:
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void Blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n')) ++at_;
  }
  // Steps on even after a mismatch, so bad input can't hold the parser at one place.
  void Expect(char ch) {
    if (Peek() != ch) ADD_FAILURE() << "expected '" << ch << "' at " << at_;
    ++at_;
  }
  std::string Name() {
    std::string name;
    while (at_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[at_])) != 0 || text_[at_] == '-')) {
      name += text_[at_++];
    }
    return name;
  }
  std::string Text() {
    // Without a further "<" the text reaches to the end of the page.
    const std::size_t end = text_.find('<', at_);
    std::string raw = text_.substr(at_, end - at_);
    at_ = end == std::string::npos ? text_.size() : end;
    return Resolve(raw);
  }
  // Works in a single pass and never reads its own output again, so "&amp;lt;" gives "&lt;" and
  // not "<".
  static std::string Resolve(const std::string& raw) {
    static const std::pair<const char*, char> kReferences[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      bool known = false;
      for (const auto& [reference, ch] : kReferences) {
        if (raw.compare(i, std::string(reference).size(), reference) == 0) {
          out += ch;
          // One less than the reference's length, as the loop's own ++i adds the last step.
          i += std::string(reference).size() - 1;
          known = true;
          break;
        }
      }
      EXPECT_TRUE(known) << "bare & in " << raw;
    }
    return out;
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

// Takes the direct children whatever their tag, so th and td both count, and a link or sign inside
// a cell adds to that cell's text.
inline std::vector<std::string> CellTexts(const Element& row) {
  std::vector<std::string> cells;
  for (const auto& cell : row.children) cells.push_back(cell->AllText());
  return cells;
}

}  // namespace q7r::testing

#endif  // Q7R_TESTS_EXPORT_TAG_PARSER_H_
