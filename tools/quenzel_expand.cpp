// quenzel-expand: runs the core on one Rust source outside the compiler.
//
//   quenzel-expand [--parse] [FILE]       the item definition parsed and printed back
//   quenzel-expand --tokens [FILE]        the token stream, one token per line
//   quenzel-expand --derive NAME [FILE]   the code the derive NAME generates
//
// The source is read from FILE, or from stdin without one. A lexer or parse
// error is printed as `error: <message>` and ` --> LINE:COL` on stderr, with
// exit status 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "lang/lexer.hpp"
#include "lang/panic.hpp"
#include "lang/syntax/item.hpp"
#include "lang/syntax/lit.hpp"
#include "src/lib.hpp"

namespace {

using namespace quenzel::lang;

const char* delimiter_name(Delimiter d) {
  switch (d) {
    case Delimiter::Parenthesis: return "(";
    case Delimiter::Bracket: return "[";
    case Delimiter::Brace: return "{";
    case Delimiter::None: return "none";
  }
  return "none";
}

void print_tokens(const TokenStream& stream, std::string& out) {
  for (const TokenTree& t : stream) {
    if (const Group* g = t.group()) {
      const char* d = delimiter_name(g->delimiter());
      out += "OPEN ";
      out += d;
      out += '\n';
      print_tokens(g->stream(), out);
      out += "CLOSE ";
      out += d;
    } else if (const Ident* i = t.ident()) {
      out += "IDENT ";
      out += i->text();
    } else if (const Punct* p = t.punct()) {
      out += "PUNCT ";
      out += p->ch();
      out += p->is_joint() ? " J" : " A";
    } else {
      out += "LIT ";
      out += t.literal()->text();
    }
    out += '\n';
  }
}

int report(std::string_view message, std::string_view position) {
  std::cerr << "error: " << message << "\n --> " << position << "\n";
  return 1;
}

// Lexes the source; false after reporting a lexer error.
bool lex_or_report(const std::string& source, LexResult& lexed) {
  lexed = lex(source);
  if (!lexed.error) return true;
  report(lexed.error->message, std::to_string(lexed.error->line) + ":" + std::to_string(lexed.error->column));
  return false;
}

// Where a parse error points. Running out of tokens at the top level has
// the call-site span; in a file that is just past the last token.
std::string parse_error_position(const SpanTable& spans, Span span) {
  if (!span.is_call_site()) return spans.position(span);
  SpanInfo end{1, 1, 1, 1, 0, 0};
  for (std::uint32_t id = 1; id < spans.size(); ++id) {
    if (spans.at(id).byte_hi >= end.byte_hi) end = spans.at(id);
  }
  return std::to_string(end.end_line) + ":" + std::to_string(end.end_column);
}

int run_tokens(const std::string& source, std::string_view) {
  LexResult lexed;
  if (!lex_or_report(source, lexed)) return 1;
  std::string out;
  print_tokens(lexed.tokens, out);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

// Generated code, laid out for reading: attributes on their own lines, a
// line per statement and per item of a brace block, blocks indented.
class Printer {
 public:
  std::string print(const TokenStream& stream) {
    block(stream, 0);
    return std::move(out_);
  }

 private:
  void block(const TokenStream& stream, int depth) {
    const auto& t = stream.trees();
    TokenStream line;
    int angles = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      // `#[...]` or `#![...]` at the start of a line stands alone.
      std::size_t bracket = i + 1 < t.size() && t[i + 1].is_punct('!') ? i + 2 : i + 1;
      if (line.empty() && t[i].is_punct('#') && bracket < t.size() && t[bracket].group() &&
          t[bracket].group()->delimiter() == Delimiter::Bracket) {
        for (; i <= bracket; ++i) line.push(t[i]);
        --i;
        flush(line, depth);
        continue;
      }
      const Group* g = t[i].group();
      if (g && g->delimiter() == Delimiter::Brace && !g->stream().empty()) {
        indent(depth);
        out_ += line.empty() ? "{" : to_string(line) + " {";
        out_ += '\n';
        line = TokenStream();
        block(g->stream(), depth + 1);
        indent(depth);
        out_ += '}';
        // A `;` or `,` after the block stays on its line.
        while (i + 1 < t.size() && (t[i + 1].is_punct(';') || t[i + 1].is_punct(','))) {
          out_ += t[++i].punct()->ch();
        }
        out_ += '\n';
        continue;
      }
      // Generic brackets are plain punctuation: a `,` inside them stays put.
      if (t[i].is_punct('<')) ++angles;
      if (t[i].is_punct('>') && angles > 0 && !(i > 0 && (t[i - 1].is_punct('-') || t[i - 1].is_punct('='))))
        --angles;
      line.push(t[i]);
      if (t[i].is_punct(';') || (depth > 0 && angles == 0 && t[i].is_punct(','))) {
        flush(line, depth);
        angles = 0;
      }
    }
    flush(line, depth);
  }
  void flush(TokenStream& line, int depth) {
    if (line.empty()) return;
    indent(depth);
    out_ += to_string(line);
    out_ += '\n';
    line = TokenStream();
  }
  void indent(int depth) { out_.append(static_cast<std::size_t>(depth) * 4, ' '); }

  std::string out_;
};

// Runs one derive through its entry function, as the bridge does.
int run_derive(const std::string& source, std::string_view name) {
  const quenzel::Registration* row = quenzel::find_registration(name);
  if (!row) {
    std::cerr << "error: no derive named `" << name << "`; the derives are:";
    for (const quenzel::Registration& r : quenzel::registrations()) std::cerr << ' ' << r.trait_name;
    std::cerr << "\n";
    return 2;
  }
  LexResult lexed;
  if (!lex_or_report(source, lexed)) return 1;
  TokenStream out;
  try {
    out = row->entry(lexed.tokens);
  } catch (const Panic& p) {
    std::cerr << "panic: " << p.message() << "\n";
    return 1;
  }
  // The one form an expansion error takes: `::core::compile_error! { "..." }`.
  const auto& t = out.trees();
  if (t.size() == 8 && t[2].is_ident("core") && t[5].is_ident("compile_error") && t[6].is_punct('!') &&
      t[7].group() && t[7].group()->stream().size() == 1 && t[7].group()->stream()[0].literal()) {
    auto message = unescape_string_literal(t[7].group()->stream()[0].literal()->text());
    return report(message.value_or("?"), lexed.spans.position(t[0].span()));
  }
  std::string text = Printer().print(out);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

// Parses the source as one struct, enum or union, as a derive receives it,
// and prints it back; a syntax error is reported at its position.
int run_parse(const std::string& source, std::string_view) {
  LexResult lexed;
  if (!lex_or_report(source, lexed)) return 1;
  auto item = parse_item(lexed.tokens);
  if (!item) return report(item.error().message(), parse_error_position(lexed.spans, item.error().start()));
  std::cout << to_string(*item) << "\n";
  return 0;
}

// One entry per mode; a mode with a value takes the next argument.
struct Mode {
  std::string_view flag;
  bool takes_value;
  int (*run)(const std::string& source, std::string_view value);
};

constexpr Mode modes[] = {
    {"--tokens", false, run_tokens},
    {"--parse", false, run_parse},
    {"--derive", true, run_derive},
};

int usage() {
  std::cerr << "usage: quenzel-expand [--parse|--tokens] [FILE]\n       quenzel-expand --derive NAME [FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const Mode* mode = nullptr;
  std::string_view value;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const Mode* m = nullptr;
    for (const Mode& candidate : modes) {
      if (candidate.flag == arg) m = &candidate;
    }
    if (m && !mode) {
      mode = m;
      if (m->takes_value) {
        if (++i == argc) return usage();
        value = argv[i];
      }
    } else if (!m && !path && (arg == "-" || arg.substr(0, 1) != "-")) {
      path = arg == "-" ? nullptr : argv[i];
    } else {
      return usage();
    }
  }
  if (!mode) mode = &modes[1];  // --parse

  std::string source;
  if (path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::cerr << "error: cannot read " << path << "\n";
      return 2;
    }
    source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    std::ostringstream buf;
    buf << std::cin.rdbuf();
    source = buf.str();
  }
  return mode->run(source, value);
}
