#include "src/utils/meta_info.hpp"

#include "lang/string.hpp"
#include "src/utils/polyfill.hpp"
#include "src/utils/text.hpp"

namespace quenzel::utils {

using lang::SyntaxError;
using lang::SyntaxResult;
using polyfill::Meta;
using MetaItems = lang::SeparatedList<Meta>;

// Braced initialisers are evaluated left to right, so the three copies are made before the last
// one moves `list` away.
AttrParams AttrParams::new_(ParamList list) { return {list, list, list, std::move(list)}; }

FullMetaInfo MetaInfo::into_full(const FullMetaInfo& defaults) const {
  // An explicit false is a set value and beats a default of true; the default applies only to a
  // flag never mentioned.
  return {enabled.value_or(defaults.enabled), forward.value_or(defaults.forward), owned.value_or(defaults.owned),
          ref_.value_or(defaults.ref_), ref_mut.value_or(defaults.ref_mut)};
}

namespace {

bool is_allowed(const polyfill::PathOrKeyword& name, lang::Slice<lang::Str> allowed) {
  for (lang::Str a : allowed)
    if (name.is_ident(a)) return true;
  return false;
}

// The names that set a flag to true, alone at the top of the list; the last
// three also take a (necessarily empty) list.
struct Flag {
  lang::Str name;
  lang::Optional<bool> MetaInfo::*flag;
  bool takes_list;
};
constexpr Flag kFlags[] = {{"forward", &MetaInfo::forward, false},
                           {"owned", &MetaInfo::owned, true},
                           {"ref", &MetaInfo::ref_, true},
                           {"ref_mut", &MetaInfo::ref_mut, true}};

const Flag* find_flag(const polyfill::PathOrKeyword& name) {
  for (const Flag& f : kFlags)
    if (name.is_ident(f.name)) return &f;
  return nullptr;
}

SyntaxResult<void> apply_path(MetaInfo& info, const Meta& item, lang::Slice<lang::Str> allowed,
                              lang::Optional<lang::Str> wrapper) {
  const polyfill::PathOrKeyword& name = item.path();
  if (!is_allowed(name, allowed))
    return utils::error_over(
        item, concat({"Attribute parameter not supported. Supported attribute parameters are: ", join(allowed)}));
  if (!wrapper) {
    if (name.is_ident("ignore")) {
      info.enabled = false;
      return {};
    }
    if (const Flag* f = find_flag(name)) {
      info.*(f->flag) = true;
      return {};
    }
  } else if (*wrapper == "not" && name.is_ident("forward")) {
    info.forward = false;
    return {};
  }
  return utils::error_over(name, concat({"Attribute doesn't support parameter `", lang::to_string(name), "` here"}));
}

SyntaxResult<void> apply_list(MetaInfo& info, const Meta& item, lang::Slice<lang::Str> allowed,
                              lang::Optional<lang::Str> wrapper) {
  const polyfill::MetaList& list = *item.list();
  const polyfill::PathOrKeyword& name = list.path;
  if (name.is_ident("not")) {
    if (wrapper)
      return utils::error_over(item, "Attribute doesn't support multiple multiple or nested `not` parameters");
    QZ_TRY(items, list.parse_args_with(polyfill::parse_meta_list));
    return parse_punctuated_nested_meta(info, items, allowed, "not");
  }
  if (!is_allowed(name, allowed))
    return utils::error_over(
        item,
        concat({"Attribute nested parameter not supported. Supported attribute parameters are: ", join(allowed)}));
  if (const Flag* f = find_flag(name); f && f->takes_list && !wrapper) {
    info.*(f->flag) = true;
    QZ_TRY(items, list.parse_args_with(polyfill::parse_meta_list));
    return parse_punctuated_nested_meta(info, items, allowed, f->name);
  }
  return utils::error_over(item,
                           concat({"Attribute doesn't support nested parameter `", lang::to_string(name), "` here"}));
}

}  // namespace

SyntaxResult<void> parse_punctuated_nested_meta(MetaInfo& info, const MetaItems& items,
                                                lang::Slice<lang::Str> allowed,
                                                lang::Optional<lang::Str> wrapper) {
  for (const Meta& item : items) {
    QZ_CHECK(item.list() ? apply_list(info, item, allowed, wrapper) : apply_path(info, item, allowed, wrapper));
  }
  return {};
}

SyntaxResult<void> read_meta_info(MetaInfo& info, lang::Str trait_attr,
                                  lang::Slice<lang::SyntaxAttribute> attrs,
                                  lang::Slice<lang::Str> allowed) {
  info = MetaInfo();
  const lang::SyntaxAttribute* found = nullptr;
  for (const lang::SyntaxAttribute& attr : attrs) {
    const auto& segments = attr.path.segments;
    if (segments.empty() || segments.begin()->ident != trait_attr) continue;
    if (found) return SyntaxError(attr.span(), "Only a single attribute is allowed");
    found = &attr;
  }
  if (!found) return {};
  info.enabled = true;
  switch (found->form()) {
    case lang::SyntaxAttribute::Form::Path:
      return {};
    case lang::SyntaxAttribute::Form::NameValue: {
      lang::TokenStream argument = lang::to_token_stream(found->path);
      found->eq()->to_tokens(argument);
      found->value()->to_tokens(argument);
      return utils::error_over(argument, "Attribute doesn't support name-value format here");
    }
    case lang::SyntaxAttribute::Form::List:
      break;
  }
  QZ_TRY(items, found->parse_args_with(polyfill::parse_meta_list));
  return parse_punctuated_nested_meta(info, items, allowed, lang::nullopt);
}

SyntaxResult<MetaInfo> get_meta_info(lang::Str trait_attr, lang::Slice<lang::SyntaxAttribute> attrs,
                                     lang::Slice<lang::Str> allowed) {
  MetaInfo info;
  QZ_CHECK(read_meta_info(info, trait_attr, attrs, allowed));
  return info;
}

}  // namespace quenzel::utils
