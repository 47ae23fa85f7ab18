// quenzel-expand: runs the core on one Rust source outside the compiler.
//
//   quenzel-expand --tokens [FILE]   the token stream, one token per line
//   quenzel-expand --parse [FILE]    the item definition parsed and printed back
//
// The source is read from FILE, or from stdin without one.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "lang/lexer.hpp"
#include "lang/syntax/item.hpp"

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

// Lexes the source, or reports the error as the compiler would place it.
bool lex_or_report(const std::string& source, TokenStream& tokens) {
  LexResult r = lex(source);
  if (r.error) {
    std::cerr << "error: " << r.error->message << "\n --> " << r.error->line << ":" << r.error->column << "\n";
    return false;
  }
  tokens = std::move(r.tokens);
  return true;
}

int run_tokens(const std::string& source, std::string_view) {
  TokenStream tokens;
  if (!lex_or_report(source, tokens)) return 1;
  std::string out;
  print_tokens(tokens, out);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

// Parses the source as one struct, enum or union, as a derive receives it,
// and prints it back; a syntax error is reported at its position.
int run_parse(const std::string& source, std::string_view) {
  LexResult r = lex(source);
  if (r.error) {
    std::cerr << "error: " << r.error->message << "\n --> " << r.error->line << ":" << r.error->column << "\n";
    return 1;
  }
  auto item = parse_item(r.tokens);
  if (!item) {
    std::cerr << "error: " << item.error().message() << "\n --> " << r.spans.describe(item.error().span())
              << "\n";
    return 1;
  }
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
};

int usage() {
  std::cerr << "usage: quenzel-expand --tokens|--parse [FILE]\n";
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
  if (!mode) return usage();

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
