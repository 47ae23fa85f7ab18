#include "src/parsing.hpp"

namespace quenzel::parsing {

using lang::TokenCursor;

namespace {

constexpr TokenParser kTokenTree{};
constexpr TokenParser kJointColon = punct_with_spacing(':', lang::Spacing::Joint);
constexpr TokenParser kColon = punct(':');
constexpr const TokenParser* kPathSepParts[] = {&kJointColon, &kColon};
constexpr TokenParser kPathSep = seq(kPathSepParts);

// The argument grammar: a turbofish, a `<...>` path head, closure
// parameters, or one token tree, until a top-level comma.
constexpr TokenParser kLt = punct('<');
constexpr TokenParser kGt = punct('>');
constexpr TokenParser kPipe = punct('|');
constexpr TokenParser kComma = punct(',');
constexpr const TokenParser* kAnglePair[] = {&kLt, &kGt};
constexpr TokenParser kAngles = balanced_pair(kAnglePair);
constexpr const TokenParser* kPipePair[] = {&kPipe, &kPipe};
constexpr TokenParser kPipes = balanced_pair(kPipePair);
constexpr const TokenParser* kTurbofishParts[] = {&kPathSep, &kAngles};
constexpr TokenParser kTurbofish = seq(kTurbofishParts);
// The `::` after the closing `>` tells a path from a comparison. In `a < b, c > d` the angles pair
// up but `d` follows, so this fails, `<` is taken as a single token and the comma ends the
// argument.
constexpr const TokenParser* kPathHeadParts[] = {&kAngles, &kPathSep};
constexpr TokenParser kPathHead = seq(kPathHeadParts);
// The first match wins, so `kTokenTree`, which accepts any token, must stay last. In `f::<A,
// B>(x), y` it would otherwise take the `:` alone and the argument would end after `A`.
constexpr const TokenParser* kStepParts[] = {&kTurbofish, &kPathHead, &kPipes, &kTokenTree};
constexpr TokenParser kStep = alt(kStepParts);
constexpr const TokenParser* kArgumentParts[] = {&kStep, &kComma};
constexpr TokenParser kArgument = take_until1(kArgumentParts);

}  // namespace

const TokenParser& token_tree() { return kTokenTree; }
const TokenParser& path_sep() { return kPathSep; }

lang::Optional<TokenCursor> TokenParser::match(TokenCursor at) const {
  switch (kind) {
    case Kind::TokenTree: {
      auto step = at.token_tree();
      if (!step) return lang::nullopt;
      return step.rest;
    }
    case Kind::Punct:
    case Kind::PunctWithSpacing: {
      auto step = at.punct();
      if (!step || step.token->ch() != ch) return lang::nullopt;
      if (kind == Kind::PunctWithSpacing && step.token->spacing() != spacing) return lang::nullopt;
      return step.rest;
    }
    case Kind::Seq: {
      for (const TokenParser* p : parts) {
        auto next = p->match(at);
        if (!next) return lang::nullopt;
        at = *next;
      }
      return at;
    }
    case Kind::Alt: {
      for (const TokenParser* p : parts)
        if (auto next = p->match(at)) return next;
      return lang::nullopt;
    }
    case Kind::BalancedPair: {
      const TokenParser& open = *parts[0];
      const TokenParser& close = *parts[1];
      auto next = open.match(at);
      if (!next) return lang::nullopt;
      at = *next;
      // Iterative, with the depth as a counter: no recursion for nesting.
      for (std::size_t depth = 1; depth != 0;) {
        if (auto c = close.match(at)) {
          at = *c;
          --depth;
        } else if (auto o = open.match(at)) {
          at = *o;
          ++depth;
        } else if (auto t = at.token_tree()) {
          at = t.rest;
        } else {
          return lang::nullopt;
        }
      }
      return at;
    }
    case Kind::TakeUntil1: {
      const TokenParser& parser = *parts[0];
      const TokenParser& until = *parts[1];
      bool any = false;
      while (!at.eof() && !until.match(at)) {
        auto next = parser.match(at);
        if (!next) return lang::nullopt;
        at = *next;
        any = true;
      }
      if (!any) return lang::nullopt;
      return at;
    }
  }
  return lang::nullopt;
}

lang::Optional<TokenCursor> TokenParser::parse(TokenCursor at, lang::TokenStream& tokens) const {
  auto rest = match(at);
  if (rest) tokens = at.tokens_until(*rest);
  return rest;
}

QZ_VALUE_DEFAULTS(Expr);

Expr Expr::other(lang::TokenStream tokens) {
  Expr e;
  e.other_ = std::move(tokens);
  return e;
}

void Expr::to_tokens(lang::TokenStream& out) const {
  if (kind_ == Kind::Ident)
    ident_.to_tokens(out);
  else
    out.append(other_);
}

lang::SyntaxResult<Expr> Expr::parse(lang::ParseInput& input) {
  const TokenCursor at = input.cursor();
  if (auto ident = at.ident()) {
    auto comma = ident.rest.punct();
    // In `x.y` neither test holds, and the grammar starts again from `at`, taking `x` a second
    // time.
    if (ident.rest.eof() || (comma && comma.token->ch() == ',')) {
      input.advance_to(ident.rest);
      return Expr(*ident.token);
    }
  }
  lang::TokenStream tokens;
  auto rest = kArgument.parse(at, tokens);
  if (!rest) return lang::SyntaxError(input.span(), "failed to parse expression");
  input.advance_to(*rest);
  return other(std::move(tokens));
}

}  // namespace quenzel::parsing
