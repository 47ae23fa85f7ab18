// The format attribute: reading, printing back, the retired `fmt =` form,
// and the queries that look inside its string.
#include "lang/quote.hpp"
#include "lang/syntax/lit.hpp"
#include "lang/unicode.hpp"
#include "src/fmt/fmt.hpp"
#include "src/fmt/parsing.hpp"
#include "src/utils/text.hpp"

namespace quenzel::fmt {

using lang::Ident;
using lang::ParseInput;
using lang::SyntaxError;
using lang::SyntaxResult;
using lang::TokenStream;

// ---------------------------------------------------------------- reading

FmtArgument::FmtArgument(lang::Optional<AliasEq> alias_eq, quenzel::parsing::Expr expr)
    : alias_eq(std::move(alias_eq)), expr(std::move(expr)) {}
QZ_VALUE_DEFAULTS(FmtArgument);

TransparentCall::TransparentCall(quenzel::parsing::Expr expr, Ident trait_ident)
    : expr(std::move(expr)), trait_ident(std::move(trait_ident)) {}
QZ_VALUE_DEFAULTS(TransparentCall);

FmtAttribute::FmtAttribute() = default;
QZ_VALUE_DEFAULTS(FmtAttribute);

// Writes the parts in the order parse reads them, so `x = self.y` comes back as the same tokens
// and an argument without an alias is its expression alone.
void FmtArgument::to_tokens(TokenStream& out) const {
  if (alias_eq) {
    alias_eq->alias.to_tokens(out);
    alias_eq->eq.to_tokens(out);
  }
  expr.to_tokens(out);
}

SyntaxResult<FmtArgument> FmtArgument::parse(ParseInput& input) {
  lang::Optional<AliasEq> alias_eq;
  if (input.peek(lang::Peek::ident()) && input.peek_punct("=", 1)) {
    QZ_TRY(alias, input.parse_ident());
    QZ_TRY(eq, lang::Eq::parse(input));
    alias_eq = AliasEq{std::move(alias), eq};
  }
  QZ_TRY(expr, quenzel::parsing::Expr::parse(input));
  return FmtArgument{std::move(alias_eq), std::move(expr)};
}

void FmtAttribute::to_tokens(TokenStream& out) const {
  lit.to_tokens(out);
  // Printed just when it was read: `"{}" x` has no comma after the literal and gets none here.
  if (comma) comma->to_tokens(out);
  args.to_tokens(out);
}

SyntaxResult<FmtAttribute> FmtAttribute::parse(ParseInput& input) {
  // Has to come before the literal is parsed, which would otherwise fail on the word `fmt` with a
  // plain "expected string literal" and hide the advice on the new form.
  QZ_CHECK(check_legacy_fmt(input));
  QZ_TRY(lit, lang::SyntaxStringLiteral::parse(input));
  FmtAttribute attr;
  attr.lit = std::move(lit);
  attr.comma = lang::Comma::parse_optional(input);
  QZ_TRY(args, lang::SeparatedList<FmtArgument>::parse_terminated_with(input, &FmtArgument::parse));
  attr.args = std::move(args);
  // A comma after the last argument is dropped, so `"{} {}", a, b,` prints without it. The comma
  // after the literal is kept apart in `comma` and survives, even with no arguments behind it.
  attr.args.pop_trailing();
  return attr;
}

SyntaxResult<void> FmtAttribute::check_legacy_fmt(const ParseInput& input) {
  // A path that is exactly `fmt`, then `=`: no other path is followed by `=`
  // right after `fmt`.
  if (!input.peek_keyword("fmt") || !input.peek_punct("=", 1)) return {};
  ParseInput fork = input.fork();
  if (!fork.parse_any_ident() || !lang::Eq::parse(fork)) return {};

  // Literals and identifiers separated by commas; anything else is not the
  // retired form.
  lang::String joined;
  bool any = false;
  for (std::size_t index = 0; !fork.is_empty(); ++index) {
    lang::Optional<lang::String> text;
    if (lang::SyntaxLiteral::peek(fork)) {
      auto lit = lang::SyntaxLiteral::parse(fork);
      if (!lit) return {};
      if (auto s = lit->as_string()) text = index == 0 ? "\"" + s->value() + "\"" : s->value();
    } else {
      auto ident = fork.parse_ident();
      if (!ident) return {};
      text = ident->text();
    }
    if (text) {
      if (any) joined += ", ";
      joined += *text;
      any = true;
    }
    if (fork.is_empty()) break;
    if (!lang::Comma::parse(fork)) return {};
  }
  if (!any) return {};
  return SyntaxError(input.span(), utils::concat({"legacy syntax, remove `fmt =` and use `", joined, "` instead"}));
}

// ---------------------------------------------------------------- placeholders

lang::Vec<Ident> fmt_args_idents(const lang::FieldList& fields) {
  lang::Vec<Ident> out;
  out.reserve(fields.size());
  std::size_t index = 0;
  for (const lang::FieldDefinition& field : fields) {
    if (field.ident)
      out.push_back(*field.ident);
    else
      out.emplace_back(utils::numbered("_", index));
    ++index;
  }
  return out;
}

namespace {

// The trait alone is no modifier: `{:?}` and `{:p}` give false, while `{:>8}` and `{:x?}` give
// true.
bool spec_has_modifiers(const parsing::FormatSpec& spec) {
  return spec.align || spec.sign || spec.alternate || spec.zero_padding || spec.width || spec.precision ||
         !spec.ty.is_trivial();
}

}  // namespace

Parameter Parameter::from(const parsing::Argument& arg) {
  if (arg.kind == parsing::Argument::Kind::Identifier)
    return Parameter{Parameter::Kind::Named, lang::String(arg.identifier), 0};
  return Parameter{Parameter::Kind::Positional, {}, arg.integer};
}

lang::Vec<Placeholder> Placeholder::parse_fmt_string(lang::Str s) {
  lang::Vec<Placeholder> out;
  lang::Optional<parsing::FormatString> parsed = parsing::format_string(s);
  if (!parsed) return out;
  out.reserve(parsed->formats.size());
  std::size_t next_position = 0;
  for (const parsing::Format& f : parsed->formats) {
    const parsing::Type ty = f.spec ? f.spec->ty : parsing::Type(parsing::Type::Display);
    Placeholder p;
    if (f.arg)
      p.arg = Parameter::from(*f.arg);
    else
      p.arg = Parameter{Parameter::Kind::Positional, {}, next_position++};
    p.has_modifiers = f.spec && spec_has_modifiers(*f.spec);
    p.trait_name = ty.trait_name();
    out.push_back(std::move(p));
  }
  return out;
}

// ---------------------------------------------------------------- queries

lang::Optional<lang::Str> FmtAttribute::resolved_name(const Placeholder& placeholder) const {
  if (placeholder.arg.kind == Parameter::Kind::Positional) {
    if (placeholder.arg.position >= args.size()) return lang::nullopt;
    const FmtArgument& arg = args[placeholder.arg.position];
    if (arg.alias_eq || !arg.expr.ident()) return lang::nullopt;
    return lang::Str(arg.expr.ident()->text());
  }
  const lang::String& name = placeholder.arg.name;
  for (const FmtArgument& arg : args) {
    if (arg.alias_eq && arg.alias_eq->alias.text() == name) {
      if (!arg.expr.ident()) return lang::nullopt;
      return lang::Str(arg.expr.ident()->text());
    }
  }
  return lang::Str(name);
}

lang::Vec<Placeholder> FmtAttribute::placeholders_by_arg(lang::Str name) const {
  lang::Vec<Placeholder> out;
  for (Placeholder& p : Placeholder::parse_fmt_string(lit.value())) {
    lang::Optional<lang::Str> resolved = resolved_name(p);
    if (resolved && *resolved == name) out.push_back(std::move(p));
  }
  return out;
}

bool FmtAttribute::contains_arg(lang::Str name) const {
  for (const Placeholder& p : Placeholder::parse_fmt_string(lit.value())) {
    lang::Optional<lang::Str> resolved = resolved_name(p);
    if (resolved && *resolved == name) return true;
  }
  return false;
}

lang::Optional<TransparentCall> FmtAttribute::transparent_call() const {
  lang::Optional<parsing::FormatMatch> m = parsing::format(lit.value());
  if (!m || !m->rest.empty()) return lang::nullopt;
  const parsing::Format& f = m->format;
  if (f.spec && spec_has_modifiers(*f.spec)) return lang::nullopt;

  lang::Optional<quenzel::parsing::Expr> expr;
  if (f.arg && f.arg->kind == parsing::Argument::Kind::Identifier) {
    const lang::Str name = f.arg->identifier;
    // In the form the compiler gives identifiers, as the bindings have it.
    if (args.empty())
      expr.emplace(lang::format_identifier(lang::unicode::to_nfc(name)));
    else if (args.size() == 1 && args[0].alias_eq && args[0].alias_eq->alias.text() == name)
      expr.emplace(args[0].expr);
  } else if (args.size() == 1) {
    expr.emplace(args[0].expr);
  }
  if (!expr) return lang::nullopt;
  const parsing::Type ty = f.spec ? f.spec->ty : parsing::Type(parsing::Type::Display);
  return TransparentCall{std::move(*expr), lang::format_identifier(ty.trait_name())};
}

lang::Optional<TransparentCall> FmtAttribute::transparent_call_on_fields(const lang::FieldList& fields) const {
  lang::Optional<TransparentCall> call = transparent_call();
  if (!call) return call;
  if (const Ident* ident = call->expr.ident()) {
    for (Ident& binding : fmt_args_idents(fields)) {
      if (*ident == binding || ident->text() == binding.unraw()) {
        call->expr = quenzel::parsing::Expr(std::move(binding));
        return call;
      }
    }
  }
  TokenStream inner;
  call->expr.to_tokens(inner);
  TokenStream borrowed;
  borrowed.push(lang::Punct('&', lang::Spacing::Alone));
  borrowed.push(lang::Group(lang::Delimiter::Parenthesis, std::move(inner)));
  call->expr = quenzel::parsing::Expr::other(std::move(borrowed));
  return call;
}

lang::Vec<TokenStream> FmtAttribute::additional_deref_args(const lang::FieldList& fields) const {
  lang::Vec<TokenStream> out;
  const lang::Vec<Placeholder> placeholders = Placeholder::parse_fmt_string(lit.value());
  auto printed_as_pointer = [&](lang::Str name) {
    for (const Placeholder& p : placeholders)
      if (p.arg.kind == Parameter::Kind::Named && p.trait_name == "Pointer" && p.arg.name == name) return true;
    return false;
  };
  auto aliased = [&](const Ident& binding) {
    for (const FmtArgument& a : args)
      if (a.alias_eq && a.alias_eq->alias == binding) return true;
    return false;
  };
  for (const Ident& binding : fmt_args_idents(fields)) {
    if (!printed_as_pointer(binding.unraw()) || aliased(binding)) continue;
    TokenStream item;
    item.push(binding);
    item.push(lang::Punct('=', lang::Spacing::Alone));
    item.push(lang::Punct('*', lang::Spacing::Alone));
    item.push(binding);
    out.push_back(std::move(item));
  }
  return out;
}

namespace {

// `_` and digits that read as an unsigned number: the name of an unnamed field.
lang::Optional<std::size_t> tuple_index(lang::Str name) {
  if (name.size() < 2 || name[0] != '_') return lang::nullopt;
  std::size_t value = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return lang::nullopt;
    const std::size_t d = static_cast<std::size_t>(c - '0');
    if (value > (static_cast<std::size_t>(-1) - d) / 10) return lang::nullopt;
    value = value * 10 + d;
  }
  return value;
}

}  // namespace

lang::Vec<FmtAttribute::BoundedType> FmtAttribute::bounded_types(const lang::FieldList& fields) const {
  lang::Vec<BoundedType> out;
  for (const Placeholder& p : Placeholder::parse_fmt_string(lit.value())) {
    lang::Optional<lang::Str> name = resolved_name(p);
    if (!name) continue;
    const lang::FieldDefinition* field = nullptr;
    if (fields.is_unnamed()) {
      if (lang::Optional<std::size_t> index = tuple_index(*name); index && *index < fields.size())
        field = &fields.fields[*index];
    } else if (fields.is_named()) {
      // Any name, `_0` included, since a named field may be called that.
      for (const lang::FieldDefinition& f : fields) {
        if (f.ident && f.ident->unraw() == *name) {
          field = &f;
          break;
        }
      }
    }
    if (field) out.push_back(BoundedType{&field->ty, p.trait_name});
  }
  return out;
}

}  // namespace quenzel::fmt
