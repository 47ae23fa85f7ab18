// The accessor derives' reader of one helper attribute: every attribute
// whose path begins with the derive's name counts, a second one is refused,
// and the arguments are flags checked against what the level allows.
#pragma once

#include "lang/optional.hpp"
#include "lang/string.hpp"
#include "lang/syntax/tree.hpp"
#include "lang/vec.hpp"

namespace quenzel::utils {

namespace polyfill {
class Meta;
}

using ParamList = lang::Vec<lang::Str>;

// The parameter names allowed at each level; each list prints in messages
// in its order.
struct AttrParams {
  ParamList enum_;
  ParamList variant;
  ParamList struct_;
  ParamList field;

  // One list at all four levels.
  static AttrParams new_(ParamList list);
};

// The resolved flags of one part.
struct FullMetaInfo {
  bool enabled = false;
  bool forward = false;
  bool owned = false;
  bool ref_ = false;
  bool ref_mut = false;
};

// The flags one attribute sets; unset ones fall back to defaults.
struct MetaInfo {
  lang::Optional<bool> enabled;
  lang::Optional<bool> forward;
  lang::Optional<bool> owned;
  lang::Optional<bool> ref_;
  lang::Optional<bool> ref_mut;

  FullMetaInfo into_full(const FullMetaInfo& defaults) const;
};

// The one `trait_attr` attribute among `attrs`, read into flags; no such
// attribute gives every flag unset.
lang::SyntaxResult<MetaInfo> get_meta_info(lang::Str trait_attr, lang::Slice<lang::SyntaxAttribute> attrs,
                                           lang::Slice<lang::Str> allowed);

// The same, into `out`.
lang::SyntaxResult<void> read_meta_info(MetaInfo& out, lang::Str trait_attr,
                                        lang::Slice<lang::SyntaxAttribute> attrs,
                                        lang::Slice<lang::Str> allowed);

// Applies one argument list to `info`, in order; `wrapper` names the
// enclosing item of a nested list (`not`, `owned`, `ref`, `ref_mut`).
lang::SyntaxResult<void> parse_punctuated_nested_meta(MetaInfo& info, const lang::SeparatedList<polyfill::Meta>& items,
                                                      lang::Slice<lang::Str> allowed,
                                                      lang::Optional<lang::Str> wrapper);

}  // namespace quenzel::utils
