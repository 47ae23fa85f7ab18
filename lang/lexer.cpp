// The compiler's lexer, rule by rule: what a derive receives from rustc is
// what this gives, down to literal text, spacing and doc-comment attributes.
#include "lang/lexer.hpp"

#include <cstdio>

#include "lang/panic.hpp"
#include "lang/unicode.hpp"

namespace quenzel::lang {
namespace {

// Thrown inside the lexer only and caught by its two entry points.
struct Failure {
  String message;
  std::size_t offset;  // into the normalized text
};

bool is_punct_char(char c) {
  switch (c) {
    case '=': case '<': case '>': case '!': case '~': case '+': case '-': case '*': case '/': case '%':
    case '^': case '&': case '|': case '@': case '.': case ',': case ';': case ':': case '#': case '$':
    case '?': case '\'':
      return true;
    default:
      return false;
  }
}

// Pattern_White_Space: what the compiler skips between tokens.
bool is_whitespace(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x200E || c == 0x200F || c == 0x2028 ||
         c == 0x2029;
}

// Token trees are walked recursively everywhere (and freed so), so absurd
// nesting is refused here rather than overflowing the stack later.
constexpr std::size_t max_depth = 1000;

bool is_ident_start(char32_t c) { return c == '_' || unicode::is_xid_start(c); }
bool is_ident_continue(char32_t c) { return unicode::is_xid_continue(c); }
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

// How the body of a quoted literal is checked.
enum class Quoted { Char, Byte, Str, ByteStr, CStr };

bool is_char_kind(Quoted q) { return q == Quoted::Char || q == Quoted::Byte; }
bool is_byte_kind(Quoted q) { return q == Quoted::Byte || q == Quoted::ByteStr; }

// A character for a message: `\` as is, `\u{200b}` for what would not show.
String show_char(char32_t c) {
  String out = "`";
  if (c >= 0x20 && c < 0x7F) {
    out.push_back(static_cast<char>(c));
  } else if (c == '\n' || c == '\r' || c == '\t') {
    out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
  } else {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
    out += buf;
  }
  out.push_back('`');
  return out;
}

struct Frame {
  Delimiter delimiter;
  char open_char;
  std::size_t open_offset;
  Span open_span;
  SpanInfo open_info;
  std::size_t first;  // where its trees start in the lexer's scratch list
};

class Lexer {
 public:
  // `spans` null: every token gets the call-site span.
  Lexer(Str text, SpanTable* spans) : spans_(spans) { normalize(text); }

  TokenStream run();
  // 1-based line and column of an offset into the normalized text.
  void locate(std::size_t offset, std::uint32_t& line, std::uint32_t& column) const;

 private:
  void normalize(Str text);

  [[noreturn]] void fail(String message, std::size_t offset) const {
    throw Failure{std::move(message), offset};
  }
  char at(std::size_t i) const { return i < src_.size() ? src_[i] : '\0'; }
  // The character at `i` and the offset just past it ('\0' at the end).
  char32_t char_at(std::size_t i, std::size_t& next) const {
    if (i >= src_.size()) {
      next = i;
      return 0;
    }
    next = i;
    return unicode::decode_utf8(src_, next);
  }
  std::size_t eat_ident_continue(std::size_t i) const;

  Span span(std::size_t lo, std::size_t hi);
  SpanInfo info(std::size_t lo, std::size_t hi);
  void advance_cursor(std::size_t to);
  std::uint32_t original_offset(std::size_t offset, bool is_end) const;

  // Trees of all open groups sit in one list; a group takes its own tail
  // when it closes, so every stream is allocated once at its final size.
  void push(TokenTree tree) { trees_.push_back(std::move(tree)); }
  TokenStream take_trees(std::size_t first);
  Spacing spacing_after(std::size_t i) const;

  void open_group(char c);
  void close_group(char c);
  void line_comment();
  void block_comment();
  void doc_comment(bool inner, std::size_t content_lo, std::size_t content_hi, std::size_t hi);
  void ident();
  void raw_ident();
  void quote_or_lifetime();
  void number();
  void quoted(std::size_t lo, std::size_t prefix_len, Quoted kind);
  void raw_quoted(std::size_t lo, std::size_t prefix_len, Quoted kind);
  std::size_t suffix_end(std::size_t i) const;
  void check_body(std::size_t lo, std::size_t hi, Quoted kind) const;
  std::size_t check_escape(std::size_t i, std::size_t hi, Quoted kind, std::uint32_t& value) const;
  void literal(std::size_t lo, std::size_t hi) { push(Literal(src_.substr(lo, hi - lo), span(lo, hi))); }

  String storage_;  // the text with CRLF normalized, when it had any
  Str src_;
  Vec<std::uint32_t> removed_cr_;  // offsets (normalized) of each '\n' that lost its '\r'
  SpanTable* spans_;
  std::size_t pos_ = 0;
  Vec<Frame> frames_;
  Vec<TokenTree> trees_;
  // Where the last span ended, so line and column are counted only once.
  struct {
    std::size_t offset = 0;
    std::uint32_t line = 1, column = 1;
    std::size_t crs_before = 0;  // entries of removed_cr_ below `offset`
  } cursor_;
};

// The compiler reads "\r\n" as "\n" before lexing; so do we, remembering
// where, so byte offsets still point into the text as given.
void Lexer::normalize(Str text) {
  std::size_t cr = text.find("\r\n");
  if (cr == Str::npos) {
    src_ = text;
    return;
  }
  storage_.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      removed_cr_.push_back(static_cast<std::uint32_t>(storage_.size()));
      continue;
    }
    storage_.push_back(text[i]);
  }
  src_ = storage_;
}

void Lexer::locate(std::size_t offset, std::uint32_t& line, std::uint32_t& column) const {
  line = 1;
  column = 1;
  for (std::size_t i = 0; i < offset && i < src_.size(); ++i) {
    const auto b = static_cast<unsigned char>(src_[i]);
    if (b == '\n') {
      ++line;
      column = 1;
    } else if ((b & 0xC0) != 0x80) {
      ++column;
    }
  }
}

void Lexer::advance_cursor(std::size_t to) {
  for (std::size_t i = cursor_.offset; i < to; ++i) {
    const auto b = static_cast<unsigned char>(src_[i]);
    if (b == '\n') {
      ++cursor_.line;
      cursor_.column = 1;
    } else if ((b & 0xC0) != 0x80) {
      ++cursor_.column;
    }
  }
  cursor_.offset = to;
  while (cursor_.crs_before < removed_cr_.size() && removed_cr_[cursor_.crs_before] < to) ++cursor_.crs_before;
}

// A start offset sits after a removed '\r' that precedes its '\n'; an end
// offset (just past a character) sits before it.
std::uint32_t Lexer::original_offset(std::size_t offset, bool is_end) const {
  std::size_t n = cursor_.crs_before;
  if (!is_end && n < removed_cr_.size() && removed_cr_[n] == offset) ++n;
  return static_cast<std::uint32_t>(offset + n);
}

SpanInfo Lexer::info(std::size_t lo, std::size_t hi) {
  SpanInfo s;
  advance_cursor(lo);
  s.line = cursor_.line;
  s.column = cursor_.column;
  s.byte_lo = original_offset(lo, false);
  advance_cursor(hi);
  s.end_line = cursor_.line;
  s.end_column = cursor_.column;
  s.byte_hi = original_offset(hi, true);
  return s;
}

Span Lexer::span(std::size_t lo, std::size_t hi) {
  if (!spans_) return Span::call_site();
  return Span::of_id(spans_->add(info(lo, hi)));
}

// Joint exactly when the next character starts another punctuation token:
// not a lifetime or character literal, not a comment.
Spacing Lexer::spacing_after(std::size_t i) const {
  const char next = at(i);
  if (!is_punct_char(next) || next == '\'') return Spacing::Alone;
  if (next == '/' && (at(i + 1) == '/' || at(i + 1) == '*')) return Spacing::Alone;
  return Spacing::Joint;
}

std::size_t Lexer::eat_ident_continue(std::size_t i) const {
  while (i < src_.size()) {
    const auto b = static_cast<unsigned char>(src_[i]);
    if (b < 0x80) {
      if (!((b | 0x20) >= 'a' && (b | 0x20) <= 'z') && !unicode::is_ascii_digit(static_cast<char>(b)) && b != '_') break;
      ++i;
      continue;
    }
    std::size_t next;
    if (!is_ident_continue(char_at(i, next))) break;
    i = next;
  }
  return i;
}

TokenStream Lexer::run() {
  // Invalid UTF-8 is refused up front, so the scan below may trust the text.
  for (std::size_t i = 0; i < src_.size();) {
    if (static_cast<unsigned char>(src_[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t next = i;
    if (unicode::decode_utf8(src_, next) == 0xFFFD && src_.substr(i, 3) != "\xEF\xBF\xBD")
      fail("invalid UTF-8 in source text", i);
    i = next;
  }
  if (src_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // byte order mark

  frames_.push_back(Frame{Delimiter::None, 0, 0, {}, {}, 0});
  trees_.reserve(src_.size() / 4 + 16);
  while (pos_ < src_.size()) {
    const char c = src_[pos_];
    switch (c) {
      case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
        ++pos_;
        break;
      case '(': case '[': case '{':
        open_group(c);
        break;
      case ')': case ']': case '}':
        close_group(c);
        break;
      case '/':
        if (at(pos_ + 1) == '/') {
          line_comment();
        } else if (at(pos_ + 1) == '*') {
          block_comment();
        } else {
          push(Punct('/', spacing_after(pos_ + 1), span(pos_, pos_ + 1)));
          ++pos_;
        }
        break;
      case '"':
        quoted(pos_, 0, Quoted::Str);
        break;
      case '\'':
        quote_or_lifetime();
        break;
      case 'r':
        if (at(pos_ + 1) == '#') {
          std::size_t next;
          if (is_ident_start(char_at(pos_ + 2, next)))
            raw_ident();
          else
            raw_quoted(pos_, 1, Quoted::Str);
        } else if (at(pos_ + 1) == '"') {
          raw_quoted(pos_, 1, Quoted::Str);
        } else {
          ident();
        }
        break;
      case 'b':
      case 'c': {
        const char n = at(pos_ + 1);
        const Quoted kind = c == 'b' ? Quoted::ByteStr : Quoted::CStr;
        if (n == '"') {
          quoted(pos_, 1, kind);
        } else if (n == '\'' && c == 'b') {
          quoted(pos_, 1, Quoted::Byte);
        } else if (n == 'r' && (at(pos_ + 2) == '"' || at(pos_ + 2) == '#')) {
          raw_quoted(pos_, 2, kind);
        } else {
          ident();
        }
        break;
      }
      default:
        if (unicode::is_ascii_digit(c)) {
          number();
        } else if (is_punct_char(c)) {
          push(Punct(c, spacing_after(pos_ + 1), span(pos_, pos_ + 1)));
          ++pos_;
        } else {
          std::size_t next;
          const char32_t ch = char_at(pos_, next);
          if (is_ident_start(ch)) {
            ident();
          } else if (is_whitespace(ch)) {
            pos_ = next;
          } else {
            fail("unknown start of token: " + show_char(ch), pos_);
          }
        }
    }
  }
  if (frames_.size() > 1) {
    fail(String("unclosed delimiter `") + frames_.back().open_char + "`", frames_.back().open_offset);
  }
  return take_trees(0);
}

TokenStream Lexer::take_trees(std::size_t first) {
  TokenStream out;
  out.reserve(trees_.size() - first);
  for (std::size_t i = first; i < trees_.size(); ++i) out.push(std::move(trees_[i]));
  trees_.erase(trees_.begin() + static_cast<std::ptrdiff_t>(first), trees_.end());
  return out;
}

void Lexer::open_group(char c) {
  const Delimiter d = c == '(' ? Delimiter::Parenthesis : c == '[' ? Delimiter::Bracket : Delimiter::Brace;
  if (frames_.size() > max_depth) {
    fail("delimiters nested more than " + to_decimal(max_depth) + " levels deep", pos_);
  }
  Frame f{d, c, pos_, {}, {}, trees_.size()};
  if (spans_) {
    f.open_info = info(pos_, pos_ + 1);
    f.open_span = Span::of_id(spans_->add(f.open_info));
  }
  frames_.push_back(std::move(f));
  ++pos_;
}

void Lexer::close_group(char c) {
  const char open = c == ')' ? '(' : c == ']' ? '[' : '{';
  if (frames_.size() == 1) fail(String("unexpected closing delimiter `") + c + "`", pos_);
  Frame& f = frames_.back();
  if (f.open_char != open) {
    std::uint32_t line, column;
    locate(f.open_offset, line, column);
    fail(String("mismatched closing delimiter `") + c + "` for `" + f.open_char + "` opened at " +
             to_decimal(line) + ":" + to_decimal(column),
         pos_);
  }
  Span close, whole;
  if (spans_) {
    SpanInfo ci = info(pos_, pos_ + 1);
    close = Span::of_id(spans_->add(ci));
    SpanInfo wi = f.open_info;
    wi.end_line = ci.end_line;
    wi.end_column = ci.end_column;
    wi.byte_hi = ci.byte_hi;
    whole = Span::of_id(spans_->add(wi));
  }
  Group g(f.delimiter, take_trees(f.first), whole, f.open_span, close);
  frames_.pop_back();
  push(std::move(g));
  ++pos_;
}

// `///` (but not `////`) and `//!` are doc comments; the text runs to the
// end of the line.
void Lexer::line_comment() {
  const std::size_t lo = pos_;
  std::size_t end = src_.find('\n', lo);
  if (end == Str::npos) end = src_.size();
  const char third = at(lo + 2);
  pos_ = end;
  if (third == '!') {
    doc_comment(true, lo + 3, end, end);
  } else if (third == '/' && at(lo + 3) != '/') {
    doc_comment(false, lo + 3, end, end);
  }
}

// Block comments nest. `/**` (but not `/**/` or `/***`) and `/*!` are doc
// comments.
void Lexer::block_comment() {
  const std::size_t lo = pos_;
  const char third = at(lo + 2);
  const bool inner = third == '!';
  const bool doc = inner || (third == '*' && at(lo + 3) != '*' && at(lo + 3) != '/');
  std::size_t i = lo + 2;
  int depth = 1;
  while (depth > 0) {
    if (i + 1 >= src_.size()) fail(doc ? "unterminated block doc-comment" : "unterminated block comment", lo);
    if (src_[i] == '/' && src_[i + 1] == '*') {
      ++depth;
      i += 2;
    } else if (src_[i] == '*' && src_[i + 1] == '/') {
      --depth;
      i += 2;
    } else {
      ++i;
    }
  }
  pos_ = i;
  if (doc) doc_comment(inner, lo + 3, i - 2, i);
}

// The compiler hands a doc comment to macros as `#[doc = "text"]` (with `!`
// after `#` for an inner one), every token spanning the whole comment.
void Lexer::doc_comment(bool inner, std::size_t content_lo, std::size_t content_hi, std::size_t hi) {
  const Str content = src_.substr(content_lo, content_hi - content_lo);
  const std::size_t cr = content.find('\r');
  if (cr != Str::npos) fail("bare CR not allowed in doc-comment", content_lo + cr);
  const std::size_t lo = content_lo - 3;
  const Span s = span(lo, hi);
  push(Punct('#', Spacing::Alone, s));
  if (inner) push(Punct('!', Spacing::Alone, s));
  TokenStream attr;
  attr.reserve(3);
  attr.push(Ident("doc", s));
  attr.push(Punct('=', Spacing::Alone, s));
  attr.push(Literal::doc_string(content, s));
  push(Group(Delimiter::Bracket, std::move(attr), s, s, s));
}

// Identifiers and lifetimes are handed over in NFC, as the compiler
// normalizes them; their spans still cover the text as written.
void Lexer::ident() {
  const std::size_t lo = pos_;
  std::size_t next;
  char_at(lo, next);  // the start character, already checked
  const std::size_t hi = eat_ident_continue(next);
  const char after = at(hi);
  if (after == '#' || after == '"' || after == '\'') {
    fail("prefix `" + String(src_.substr(lo, hi - lo)) + "` is unknown", lo);
  }
  pos_ = hi;
  push(Ident(unicode::to_nfc(src_.substr(lo, hi - lo)), span(lo, hi)));
}

void Lexer::raw_ident() {
  const std::size_t lo = pos_;
  std::size_t next;
  char_at(lo + 2, next);
  const std::size_t hi = eat_ident_continue(next);
  const Str name = src_.substr(lo + 2, hi - lo - 2);
  if (name == "_" || name == "crate" || name == "self" || name == "super" || name == "Self") {
    fail("`" + String(name) + "` cannot be a raw identifier", lo);
  }
  pos_ = hi;
  push(Ident(unicode::to_nfc(src_.substr(lo, hi - lo)), span(lo, hi)));
}

// After `'`: a lifetime (`'a`, `'r#a`), or a character literal. The order of
// the tests is the compiler's, so `'a'` is a character and `'ab` a lifetime.
void Lexer::quote_or_lifetime() {
  const std::size_t lo = pos_;
  std::size_t after_first, after_second;
  const char32_t first = char_at(lo + 1, after_first);
  const char32_t second = char_at(after_first, after_second);
  const bool maybe_lifetime =
      second != '\'' && (is_ident_start(first) || (first < 0x80 && unicode::is_ascii_digit(static_cast<char>(first))));
  if (maybe_lifetime) {
    std::size_t name_lo = lo + 1;
    std::size_t hi;
    if (first == 'r' && second == '#' && is_ident_start(char_at(after_second, hi))) {
      hi = eat_ident_continue(hi);
    } else {
      hi = eat_ident_continue(after_first);
      if (at(hi) == '\'') {
        fail("character literal may only contain one codepoint", lo);
      }
      if (first < 0x80 && unicode::is_ascii_digit(static_cast<char>(first))) fail("lifetimes cannot start with a number", lo);
      if (at(hi) == '#') fail("prefix `" + String(src_.substr(lo, hi - lo)) + "` is unknown", lo);
    }
    pos_ = hi;
    const Span s = span(lo, hi);
    push(Punct('\'', Spacing::Joint, s));
    push(Ident(unicode::to_nfc(src_.substr(name_lo, hi - name_lo)), s));
    return;
  }
  quoted(lo, 0, Quoted::Char);
}

std::size_t Lexer::suffix_end(std::size_t i) const {
  std::size_t next;
  if (i < src_.size() && is_ident_start(char_at(i, next))) return eat_ident_continue(next);
  return i;
}

// A quoted literal: `"..."`, `b"..."`, `c"..."`, `'.'` or `b'.'`, with an
// optional suffix (the compiler rejects suffixes later, when it parses).
void Lexer::quoted(std::size_t lo, std::size_t prefix_len, Quoted kind) {
  const char quote = is_char_kind(kind) ? '\'' : '"';
  const std::size_t body = lo + prefix_len + 1;
  std::size_t i = body;
  bool terminated = false;
  if (quote == '"') {
    for (; i < src_.size(); ++i) {
      if (src_[i] == '"') {
        terminated = true;
        break;
      }
      if (src_[i] == '\\' && (at(i + 1) == '\\' || at(i + 1) == '"')) ++i;
    }
  } else {
    // A one-character literal first, then the compiler's scan, which gives
    // up at a line end or a `/` so an unclosed quote reports near itself.
    std::size_t a, b;
    const char32_t c0 = char_at(i, a);
    if (c0 != '\\' && char_at(a, b) == '\'' && i < src_.size()) {
      i = a;
      terminated = true;
    } else {
      while (i < src_.size()) {
        const char c = src_[i];
        if (c == '\'') {
          terminated = true;
          break;
        }
        if (c == '/' || (c == '\n' && at(i + 1) != '\'')) break;
        i += c == '\\' ? 2 : 1;
      }
    }
  }
  if (!terminated || i >= src_.size()) {
    static constexpr const char* what[] = {"character literal", "byte constant", "double quote string",
                                           "double quote byte string", "c string"};
    fail(String("unterminated ") + what[static_cast<int>(kind)], lo);
  }
  check_body(body, i, kind);
  const std::size_t hi = suffix_end(i + 1);
  pos_ = hi;
  literal(lo, hi);
}

// `r#"..."#` with up to 255 `#`, and the `br` and `cr` forms; no escapes.
void Lexer::raw_quoted(std::size_t lo, std::size_t prefix_len, Quoted kind) {
  std::size_t i = lo + prefix_len;
  std::size_t hashes = 0;
  while (at(i) == '#') {
    ++hashes;
    ++i;
  }
  if (at(i) != '"') {
    if (i >= src_.size()) fail("unterminated raw string", lo);
    std::size_t next;
    fail("found invalid character; only `#` is allowed in raw string delimitation: " + show_char(char_at(i, next)),
         i);
  }
  if (hashes > 255) fail("too many `#` symbols: raw strings may be delimited by up to 255 `#` symbols", lo);
  const std::size_t body = i + 1;
  std::size_t end = body;
  for (;;) {
    end = src_.find('"', end);
    if (end == Str::npos) fail("unterminated raw string", lo);
    std::size_t n = 0;
    while (n < hashes && at(end + 1 + n) == '#') ++n;
    if (n == hashes) break;
    ++end;
  }
  const Str text = src_.substr(body, end - body);
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto b = static_cast<unsigned char>(text[k]);
    if (b == '\r') fail("bare CR not allowed in raw string", body + k);
    if (b >= 0x80 && kind == Quoted::ByteStr) fail("non-ASCII character in raw byte string literal", body + k);
    if (b == 0 && kind == Quoted::CStr) fail("null characters in C string literals are not supported", body + k);
  }
  const std::size_t hi = suffix_end(end + 1 + hashes);
  pos_ = hi;
  literal(lo, hi);
}

// Checks the characters and escapes between the quotes, as the compiler
// does while lexing (so its errors are ours).
void Lexer::check_body(std::size_t lo, std::size_t hi, Quoted kind) const {
  std::size_t count = 0;
  for (std::size_t i = lo; i < hi;) {
    const std::size_t at_char = i;
    std::size_t next;
    const char32_t c = char_at(i, next);
    std::uint32_t value = c;
    if (c == '\\') {
      if (at(next) == '\n' && !is_char_kind(kind)) {
        // A line continuation: the newline and the whitespace after it go.
        i = next;
        while (i < hi && (src_[i] == ' ' || src_[i] == '\t' || src_[i] == '\n' || src_[i] == '\r')) ++i;
        continue;
      }
      next = check_escape(next, hi, kind, value);
    } else if (is_char_kind(kind) && (c == '\n' || c == '\t' || c == '\'')) {
      fail("character constant must be escaped: " + show_char(c), at_char);
    } else if (c == '\r') {
      fail(is_char_kind(kind) ? "character constant must be escaped: `\\r`"
                              : "bare CR not allowed in string, use \\r instead",
           at_char);
    } else if (c >= 0x80 && is_byte_kind(kind)) {
      fail(kind == Quoted::Byte ? "non-ASCII character in byte literal" : "non-ASCII character in byte string literal",
           at_char);
    }
    if (value == 0 && kind == Quoted::CStr) fail("null characters in C string literals are not supported", at_char);
    ++count;
    i = next;
  }
  if (is_char_kind(kind) && count != 1) {
    const bool byte = kind == Quoted::Byte;
    fail(count == 0 ? (byte ? "empty byte literal" : "empty character literal")
                    : (byte ? "byte literal may only contain one byte"
                            : "character literal may only contain one codepoint"),
         lo - 1);
  }
}

// One escape after its backslash (at `i`); gives the offset past it.
std::size_t Lexer::check_escape(std::size_t i, std::size_t hi, Quoted kind, std::uint32_t& value) const {
  const std::size_t backslash = i - 1;
  const char e = i < hi ? src_[i] : '\0';
  switch (e) {
    case 'n': value = '\n'; return i + 1;
    case 'r': value = '\r'; return i + 1;
    case 't': value = '\t'; return i + 1;
    case '\\': case '\'': case '"': value = static_cast<unsigned char>(e); return i + 1;
    case '0': value = 0; return i + 1;
    case 'x': {
      const int h = i + 1 < hi ? hex_value(src_[i + 1]) : -1;
      const int l = i + 2 < hi ? hex_value(src_[i + 2]) : -1;
      if (h < 0 || l < 0) fail("numeric character escape is too short", backslash);
      value = static_cast<std::uint32_t>(h * 16 + l);
      if (value > 0x7F && (kind == Quoted::Char || kind == Quoted::Str))
        fail("out of range hex escape: must be a character in the range [\\x00-\\x7f]", backslash);
      return i + 3;
    }
    case 'u': {
      if (is_byte_kind(kind)) {
        fail(kind == Quoted::Byte ? "unicode escape in byte literal" : "unicode escape in byte string", backslash);
      }
      std::size_t k = i + 1;
      if (k >= hi || src_[k] != '{') fail("incorrect unicode escape sequence: expected `\\u{...}`", backslash);
      ++k;
      if (k < hi && src_[k] == '_') fail("invalid start of unicode escape: `_`", backslash);
      if (k < hi && src_[k] == '}') fail("empty unicode escape", backslash);
      std::uint32_t v = 0;
      int digits = 0;
      for (;; ++k) {
        if (k >= hi) fail("unterminated unicode escape", backslash);
        const char d = src_[k];
        if (d == '}') break;
        if (d == '_') continue;
        const int h = hex_value(d);
        if (h < 0) {
          std::size_t next;
          fail("invalid character in unicode escape: " + show_char(char_at(k, next)), k);
        }
        if (++digits <= 6) v = v * 16 + static_cast<std::uint32_t>(h);
      }
      if (digits > 6) fail("overlong unicode escape: must have at most 6 hex digits", backslash);
      if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) fail("invalid unicode character escape", backslash);
      value = v;
      return k + 1;
    }
    default: {
      std::size_t next;
      const char32_t c = char_at(i, next);
      fail("unknown character escape: " + show_char(c), backslash);
    }
  }
}

// Integers and floats as the compiler splits them: `1.foo()`, `1..2` and
// `1.e3` keep the integer apart, `2.` and `0.1` (as in `x.0.1`) are floats.
void Lexer::number() {
  const std::size_t lo = pos_;
  std::size_t i = lo;
  int base = 10;
  bool empty_int = false;
  // Eats digits (with `_`); true when there was at least one digit.
  auto eat_digits = [&](bool hex) {
    bool any = false;
    while (i < src_.size()) {
      const char c = src_[i];
      if (c == '_') {
        ++i;
      } else if (unicode::is_ascii_digit(c) || (hex && hex_value(c) >= 0)) {
        any = true;
        ++i;
      } else {
        break;
      }
    }
    return any;
  };
  const std::size_t digits_lo = lo + (src_[lo] == '0' && (at(lo + 1) == 'b' || at(lo + 1) == 'o' || at(lo + 1) == 'x') ? 2 : 0);
  ++i;
  if (digits_lo == lo + 2) {
    const char p = src_[lo + 1];
    base = p == 'b' ? 2 : p == 'o' ? 8 : 16;
    ++i;
    empty_int = !eat_digits(base == 16);
  } else {
    eat_digits(false);
  }
  const std::size_t digits_hi = i;
  bool is_float = false, empty_exponent = false;
  auto eat_exponent = [&] {
    ++i;  // e or E
    if (at(i) == '-' || at(i) == '+') ++i;
    empty_exponent = !eat_digits(false);
  };
  if (!empty_int) {
    const char c = at(i);
    std::size_t next;
    if (c == '.' && at(i + 1) != '.' && !is_ident_start(char_at(i + 1, next))) {
      is_float = true;
      ++i;
      if (unicode::is_ascii_digit(at(i))) {
        eat_digits(false);
        if (at(i) == 'e' || at(i) == 'E') eat_exponent();
      }
    } else if (c == 'e' || c == 'E') {
      is_float = true;
      eat_exponent();
    }
  }
  if (empty_int) fail("no valid digits found for number", lo);
  if (empty_exponent) fail("expected at least one digit in exponent", lo);
  if (is_float && base != 10) {
    fail(String(base == 16 ? "hexadecimal" : base == 8 ? "octal" : "binary") + " float literal is not supported",
         lo);
  }
  if (base == 2 || base == 8) {
    for (std::size_t k = digits_lo; k < digits_hi; ++k) {
      if (src_[k] != '_' && src_[k] - '0' >= base) fail("invalid digit for a base " + to_decimal(base) + " literal", k);
    }
  }
  const std::size_t hi = suffix_end(i);
  pos_ = hi;
  literal(lo, hi);
}

}  // namespace

LexResult lex(Str source) {
  LexResult result;
  Lexer lexer(source, &result.spans);
  try {
    result.tokens = lexer.run();
  } catch (const Failure& f) {
    LexError e{f.message, 0, 0};
    lexer.locate(f.offset, e.line, e.column);
    result.tokens = TokenStream();
    result.error = std::move(e);
  }
  return result;
}

TokenStream lex_call_site(Str source) {
  Lexer lexer(source, nullptr);
  try {
    return lexer.run();
  } catch (const Failure& f) {
    std::uint32_t line, column;
    lexer.locate(f.offset, line, column);
    panic("malformed token text at " + to_decimal(line) + ":" + to_decimal(column) + ": " +
                           f.message);
  }
}

}  // namespace quenzel::lang
