// Paths, types, bounds, expressions, attributes and generics.
//
// Every node prints back (`to_tokens`) exactly the tokens and spans it was
// read from. Paths, types and the nodes inside them compare structurally,
// spans ignored. Nodes own their parts; a group whose tokens are kept as
// they are (a macro in type position, an attribute's argument list) shares
// its stream with the input.
#pragma once

#include <cstddef>
#include <utility>

#include "lang/string.hpp"
#include "lang/syntax/lit.hpp"
#include "lang/syntax/parse.hpp"
#include "lang/vec.hpp"

namespace quenzel::lang {

// A heap-held child that copies deeply and compares by value: how
// recursive nodes hold each other. A bare pointer rather than
// std::unique_ptr, so that no unit parses <memory> for it.
template <class T>
class Box {
 public:
  Box(T value) : p_(new T(std::move(value))) {}
  // Made in `arena` when there is one (see Arena).
  Box(Arena* arena, T value)
      : p_(arena ? ::new (arena->take(sizeof(T))) T(std::move(value)) : new T(std::move(value))) {
    static_assert(sizeof(T) >= 16 && alignof(T) <= 8, "the heap's copy must be told from the arena's");
  }
  Box(const Box& other) : p_(new T(*other.p_)) {}
  Box(Box&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  Box& operator=(const Box& other) {
    if (this != &other) {
      T* copy = new T(*other.p_);
      drop(p_);
      p_ = copy;
    }
    return *this;
  }
  Box& operator=(Box&& other) noexcept {
    if (this != &other) {
      drop(p_);
      p_ = other.p_;
      other.p_ = nullptr;
    }
    return *this;
  }
  ~Box() { drop(p_); }

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_; }
  const T* operator->() const { return p_; }
  T& get() { return *p_; }
  const T& get() const { return *p_; }

  friend bool operator==(const Box& a, const Box& b) { return *a.p_ == *b.p_; }

 private:
  static void drop(T* p) {
    static_assert(sizeof(T) >= 16, "the heap aligns a block of 16 bytes or more to 16, unlike the arena");
    if (!p) return;
    p->~T();
    if (!detail::arena_held(p)) {
      ::operator delete(p);  // unsized: an arena's heap block may be larger than T
    } else {
      detail::arena_forget(p, sizeof(T));
    }
  }
  T* p_;  // null only once moved from
};

// A Box owns by pointer, so a OneOf may move it by its bytes.
template <class T>
inline constexpr bool detail::relocatable<Box<T>> = true;

// The spans of a group's delimiters, kept so a node prints its group back
// as read. Always equal to another.
struct DelimSpan {
  Span span, open, close;

  DelimSpan() = default;
  explicit DelimSpan(Span s) : span(s), open(s), close(s) {}
  explicit DelimSpan(const Group& g) : span(g.span()), open(g.span_open()), close(g.span_close()) {}

  Group make_group(Delimiter delimiter, TokenStream contents) const {
    return Group(delimiter, std::move(contents), span, open, close);
  }
  friend bool operator==(const DelimSpan&, const DelimSpan&) { return true; }
};

// The nodes are recursive, so several are declared before they are
// complete. Bodies that construct, destroy or compare nodes holding them
// stay in the .cpp files: clang instantiates the standard containers'
// constexpr members where an inline body names them, and refuses the
// incomplete types there.
class SyntaxType;
class SyntaxExpr;
class SyntaxAttribute;
class GenericArgument;
class GenericParam;
class TypeParamBound;

// ---------------------------------------------------------------- paths

// `<A, B>` after a segment; `::<A, B>` (turbofish) keeps its `::`.
struct AngleBracketedArgs {
  Optional<PathSep> colon2;
  Lt lt;
  SeparatedList<GenericArgument> args;
  Gt gt;

  AngleBracketedArgs() {}
  QZ_VALUE_MEMBERS(AngleBracketedArgs);

  void to_tokens(TokenStream& out) const;
  bool operator==(const AngleBracketedArgs&) const = default;
};

// `-> T` of a function pointer or a parenthesised argument list; absent: nothing.
struct ReturnType {
  Optional<RArrow> arrow;
  Optional<Box<SyntaxType>> ty;

  const SyntaxType* type() const { return ty ? &ty->get() : nullptr; }
  void to_tokens(TokenStream& out) const;
  bool operator==(const ReturnType&) const = default;
};

// `(A, B) -> C` after a segment, as in `Fn(A, B) -> C`.
struct ParenthesizedArgs {
  DelimSpan paren;
  SeparatedList<SyntaxType> inputs;
  ReturnType output;

  void to_tokens(TokenStream& out) const;
  bool operator==(const ParenthesizedArgs&) const = default;
};

// The arguments are held on the heap: most segments have none, and a
// segment stays small to move and to keep inline in its path.
struct PathArguments {
  OneOf<Nothing, Box<AngleBracketedArgs>, Box<ParenthesizedArgs>> v;

  PathArguments() = default;
  // Boxed in `arena` when there is one, else on the heap.
  PathArguments(Arena* arena, AngleBracketedArgs args);
  PathArguments(Arena* arena, ParenthesizedArgs args);
  QZ_VALUE_MEMBERS(PathArguments);

  bool is_none() const { return v.index() == 0; }
  const AngleBracketedArgs* angle_bracketed() const { return v.index() == 1 ? &v.at<1>()->get() : nullptr; }
  AngleBracketedArgs* angle_bracketed() { return v.index() == 1 ? &v.at<1>()->get() : nullptr; }
  const ParenthesizedArgs* parenthesized() const { return v.index() == 2 ? &v.at<2>()->get() : nullptr; }
  ParenthesizedArgs* parenthesized() { return v.index() == 2 ? &v.at<2>()->get() : nullptr; }

  void to_tokens(TokenStream& out) const;
  friend bool operator==(const PathArguments& a, const PathArguments& b);
};

// An identifier (or `self`, `super`, `crate`, `Self`) with optional arguments.
struct PathSegment {
  Ident ident;
  PathArguments arguments;

  PathSegment() {}
  explicit PathSegment(Ident id);

  void to_tokens(TokenStream& out) const;
  static SyntaxResult<PathSegment> parse(ParseInput& input);  // type style
  bool operator==(const PathSegment&) const = default;
};

// What a path of several segments keeps on the heap: every segment, and
// the `::` between them.
struct PathSegmentsRest {
  Vec<PathSegment> items;
  Vec<PathSep> seps;
};

// The segments of a path and the `::` between them, read as a separated
// list is. A path of one segment, nearly every path, keeps it inline and
// allocates nothing; a path is moved often as results are passed up, so
// it stays a few words and a segment to move.
class PathSegments {
 public:
  PathSegments() {}
  PathSegments(const PathSegments&);
  PathSegments(PathSegments&&) noexcept;
  PathSegments& operator=(const PathSegments&);
  PathSegments& operator=(PathSegments&&) noexcept;
  // Inline: most paths dropped are moved-from ones, with nothing to free.
  ~PathSegments() {
    if (size_ == 1) one_.~PathSegment();
    if (rest_) drop_rest();
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const PathSegment* begin() const { return size_ > 1 ? rest_->items.data() : &one_; }
  const PathSegment* end() const { return begin() + size_; }
  PathSegment* begin() { return size_ > 1 ? rest_->items.data() : &one_; }
  PathSegment* end() { return begin() + size_; }
  const PathSegment& operator[](std::size_t i) const { return begin()[i]; }
  PathSegment& operator[](std::size_t i) { return begin()[i]; }
  const PathSegment& front() const { return begin()[0]; }
  const PathSegment& back() const { return begin()[size_ - 1]; }
  PathSegment& back() { return begin()[size_ - 1]; }
  std::size_t separator_count() const { return rest_ ? rest_->seps.size() : 0; }
  bool has_trailing() const { return size_ > 0 && separator_count() == size_; }
  const PathSep* separator_after(std::size_t i) const {
    return i < separator_count() ? &rest_->seps[i] : nullptr;
  }

  // Appends a segment, first adding a call-site `::` when the last one has none.
  void push(PathSegment value);
  // As a parse reads: segment, separator, segment, ...
  void push_value(PathSegment&& value);
  // The same, with a new empty segment that the parse then fills in place.
  PathSegment& push_new();
  // Its heap block is made in `arena` when there is one.
  void push_separator(PathSep sep, Arena* arena = nullptr);

  void to_tokens(TokenStream& out) const;
  friend bool operator==(const PathSegments& a, const PathSegments& b);

 private:
  void drop_rest() noexcept;
  union {
    PathSegment one_;  // alive while size_ is 1
  };
  PathSegmentsRest* rest_ = nullptr;  // once there is a separator
  std::size_t size_ = 0;
};

// A path as types and bounds write it: optional leading `::`, segments
// separated by `::`, each with optional generic arguments.
class SyntaxPath {
 public:
  Optional<PathSep> leading_colon;
  PathSegments segments;

  SyntaxPath() {}
  QZ_VALUE_MEMBERS(SyntaxPath);
  // The one-segment path `ident`.
  static SyntaxPath from_ident(Ident ident);

  // Exactly one identifier equal to `text`: no leading `::`, one segment,
  // no arguments.
  bool is_ident(Str text) const;
  // The single identifier of such a path, else null.
  const Ident* get_ident() const;

  void to_tokens(TokenStream& out) const;
  // `Vec<T>`, `a::b::<C>`: angle-bracketed arguments, with or without `::`.
  // Parenthesised arguments (`Fn(A) -> B`) are read only where a type or
  // bound is, so `types(u8)` here is the path `types` and then a group.
  // "expected identifier" where a segment should start.
  static SyntaxResult<SyntaxPath> parse(ParseInput& input);
  // The same as `parse`, named for the callers that rely on it leaving a
  // parenthesised group alone.
  static SyntaxResult<SyntaxPath> parse_without_fn_args(ParseInput& input);
  // Expression style: arguments only after `::` (turbofish).
  static SyntaxResult<SyntaxPath> parse_expr_style(ParseInput& input);
  // Module style, as in `pub(in a::b)`: no arguments.
  static SyntaxResult<SyntaxPath> parse_mod_style(ParseInput& input);
  // As an attribute names itself: segments of any identifier, keywords
  // included, no arguments.
  static SyntaxResult<SyntaxPath> parse_meta_style(ParseInput& input);
  friend bool operator==(const SyntaxPath& a, const SyntaxPath& b);
};

// `<T as Trait>::` of a qualified path. The trait's segments are the first
// `position` segments of the path that follows; `<T>::X` has position 0.
struct QSelf {
  Lt lt;
  Box<SyntaxType> ty;
  std::size_t position = 0;
  Optional<Ident> as_kw;
  Gt gt;

  bool operator==(const QSelf&) const = default;
};

// A path used as a type (`T`, `Vec<T>`, `<T as Tr>::X`).
struct TypePath {
  Optional<QSelf> qself;
  SyntaxPath path;

  // Built member by member, not zero-filled first, when made empty.
  TypePath() {}
  TypePath(Optional<QSelf> q, SyntaxPath p) : qself(std::move(q)), path(std::move(p)) {}

  void to_tokens(TokenStream& out) const;
  bool operator==(const TypePath&) const = default;
};

// A path used as an expression (`N`, `Self::N`, `<T as Tr>::N`).
struct ExprPath {
  Optional<QSelf> qself;
  SyntaxPath path;

  void to_tokens(TokenStream& out) const;
  bool operator==(const ExprPath&) const = default;
};

// Each owns by pointer or holds its bytes inline (identifiers, boxes, a
// path's inline segment), so a type that holds one moves it by its bytes:
// types are moved at every step a parse result is passed up.
template <>
inline constexpr bool detail::relocatable<TypePath> = true;

// ---------------------------------------------------------------- bounds

// `for<'a, 'b>`
struct BoundLifetimes {
  Ident for_kw{"for"};
  Lt lt;
  SeparatedList<GenericParam> lifetimes;
  Gt gt;

  BoundLifetimes() {}
  QZ_VALUE_MEMBERS(BoundLifetimes);

  void to_tokens(TokenStream& out) const;
  static SyntaxResult<BoundLifetimes> parse(ParseInput& input);
  bool operator==(const BoundLifetimes&) const = default;
};

// A trait in a bound: `Clone`, `?Sized`, `~const Drop`, `for<'a> Fn(&'a T)`,
// `(?Sized)`.
struct TraitBound {
  Optional<DelimSpan> paren;
  Optional<BoundLifetimes> lifetimes;  // `for<...>`
  bool lifetimes_after_modifiers = false;   // written `?for<'a> Tr` rather than `for<'a> ?Tr`
  Optional<Tilde> tilde;               // `~const`
  Optional<Ident> const_kw;
  Optional<Ident> async_kw;
  Optional<Question> question;  // `?Sized`
  Optional<Bang> bang;          // `!Trait`
  SyntaxPath path;

  TraitBound() {}
  QZ_VALUE_MEMBERS(TraitBound);

  void to_tokens(TokenStream& out) const;
  bool operator==(const TraitBound&) const = default;
};

// One bound of a `+` list: a trait, a lifetime, or tokens kept as written
// (`use<'a, T>`).
class TypeParamBound {
 public:
  OneOf<TraitBound, Lifetime, TokenStream> v;

  TypeParamBound() {}
  TypeParamBound(TraitBound bound);
  TypeParamBound(Lifetime lifetime);
  TypeParamBound(TokenStream tokens);
  QZ_VALUE_MEMBERS(TypeParamBound);

  const TraitBound* trait() const { return v.at<0>(); }
  TraitBound* trait() { return v.at<0>(); }
  const Lifetime* lifetime() const { return v.at<1>(); }
  Lifetime* lifetime() { return v.at<1>(); }
  const TokenStream* verbatim() const { return v.at<2>(); }

  void to_tokens(TokenStream& out) const;
  static SyntaxResult<TypeParamBound> parse(ParseInput& input);
  friend bool operator==(const TypeParamBound& a, const TypeParamBound& b);
};

using Bounds = SeparatedList<TypeParamBound, Plus>;

// ---------------------------------------------------------------- types

struct TypeArray {  // [T; N]
  DelimSpan bracket;
  Box<SyntaxType> elem;
  Semi semi;
  Box<SyntaxExpr> len;
  bool operator==(const TypeArray&) const = default;
};
struct BareFnArg {  // `u8` or `name: u8` in `fn(name: u8)`
  Vec<SyntaxAttribute> attrs;
  Optional<Ident> name;  // an identifier or `_`
  Optional<Colon> colon;
  Box<SyntaxType> ty;

  explicit BareFnArg(Box<SyntaxType> type);
  QZ_VALUE_MEMBERS(BareFnArg);
  bool operator==(const BareFnArg&) const = default;
};
struct BareVariadic {  // `...` last in `extern "C" fn(u8, ...)`
  Vec<SyntaxAttribute> attrs;
  Optional<Ident> name;
  Optional<Colon> colon;
  DotDotDot dots;
  Optional<Comma> comma;

  BareVariadic() {}
  QZ_VALUE_MEMBERS(BareVariadic);
  bool operator==(const BareVariadic&) const = default;
};
struct Abi {  // `extern` or `extern "C"`
  Ident extern_kw;
  Optional<SyntaxStringLiteral> name;
  bool operator==(const Abi&) const = default;
};
struct TypeBareFn {  // for<'a> unsafe extern "C" fn(A, B) -> C
  Optional<BoundLifetimes> lifetimes;
  Optional<Ident> unsafe_kw;
  Optional<Abi> abi;
  Ident fn_kw;
  DelimSpan paren;
  SeparatedList<BareFnArg> inputs;
  Optional<BareVariadic> variadic;
  ReturnType output;

  TypeBareFn() {}
  QZ_VALUE_MEMBERS(TypeBareFn);
  bool operator==(const TypeBareFn&) const = default;
};
struct TypeGroup {  // a type inside an invisible group
  DelimSpan group;
  Box<SyntaxType> elem;
  bool operator==(const TypeGroup&) const = default;
};
struct TypeImplTrait {  // impl A + B
  Ident impl_kw;
  Bounds bounds;
  bool operator==(const TypeImplTrait&) const = default;
};
struct TypeInfer {  // _
  Ident underscore;
  bool operator==(const TypeInfer&) const = default;
};
struct TypeMacro {  // m!(...)
  SyntaxPath path;
  Bang bang;
  Group group;  // kept as written, shared with the input
  friend bool operator==(const TypeMacro& a, const TypeMacro& b);
};
struct TypeNever {  // !
  Bang bang;
  bool operator==(const TypeNever&) const = default;
};
struct TypeParen {  // (T)
  DelimSpan paren;
  Box<SyntaxType> elem;
  bool operator==(const TypeParen&) const = default;
};
struct TypePtr {  // *const T, *mut T
  Star star;
  Ident const_or_mut;
  Box<SyntaxType> elem;
  bool is_mut() const { return const_or_mut == "mut"; }
  bool operator==(const TypePtr&) const = default;
};
struct TypeReference {  // &'a mut T
  And and_token;
  Optional<Lifetime> lifetime;
  Optional<Ident> mut_kw;
  Box<SyntaxType> elem;
  bool operator==(const TypeReference&) const = default;
};
struct TypeSlice {  // [T]
  DelimSpan bracket;
  Box<SyntaxType> elem;
  bool operator==(const TypeSlice&) const = default;
};
struct TypeTraitObject {  // dyn A + B + 'a, or the same without `dyn`
  Optional<Ident> dyn_kw;
  Bounds bounds;
  bool operator==(const TypeTraitObject&) const = default;
};
struct TypeTuple {  // (), (A,), (A, B)
  DelimSpan paren;
  SeparatedList<SyntaxType> elems;
  bool operator==(const TypeTuple&) const = default;
};
struct TypeVerbatim {  // tokens the grammar does not take apart
  TokenStream tokens;
  friend bool operator==(const TypeVerbatim& a, const TypeVerbatim& b);
};

// A type of the language. The rare, large function pointer type is held
// on the heap so that every other type stays small to move.
class SyntaxType {
 public:
  using Variant = OneOf<TypePath, TypeReference, TypeTuple, TypeSlice, TypeArray, TypePtr, Box<TypeBareFn>,
                        TypeTraitObject, TypeImplTrait, TypeParen, TypeGroup, TypeNever, TypeInfer, TypeMacro,
                        TypeVerbatim>;

  // An empty verbatim type, until something is assigned.
  SyntaxType();
  // One constructor per kind, defined with the node types: a constructor
  // template would make every unit weigh fifteen conversions.
  SyntaxType(TypePath node);
  SyntaxType(TypeReference node);
  SyntaxType(TypeTuple node);
  SyntaxType(TypeSlice node);
  SyntaxType(TypeArray node);
  SyntaxType(TypePtr node);
  SyntaxType(Box<TypeBareFn> node);
  SyntaxType(TypeTraitObject node);
  SyntaxType(TypeImplTrait node);
  SyntaxType(TypeParen node);
  SyntaxType(TypeGroup node);
  SyntaxType(TypeNever node);
  SyntaxType(TypeInfer node);
  SyntaxType(TypeMacro node);
  SyntaxType(TypeVerbatim node);
  SyntaxType(TypeBareFn node);
  QZ_VALUE_MEMBERS(SyntaxType);

  const Variant& variant() const { return v_; }
  Variant& variant() { return v_; }
  // The node of one kind, or null: `ty.get<TypeTuple>()`.
  template <class T>
  const T* get() const {
    if constexpr (std::is_same_v<T, TypeBareFn>) {
      auto* boxed = v_.get_if<Box<TypeBareFn>>();
      return boxed ? &boxed->get() : nullptr;
    } else {
      return v_.get_if<T>();
    }
  }
  template <class T>
  T* get() {
    return const_cast<T*>(std::as_const(*this).get<T>());
  }

  void to_tokens(TokenStream& out) const;
  // A whole type, a bare trait object `A + B` included.
  static SyntaxResult<SyntaxType> parse(ParseInput& input);
  // Where `+` belongs to an outer list (`&T`, `*const T`, `-> T`, `impl Tr<T> + 'a`).
  static SyntaxResult<SyntaxType> parse_without_plus(ParseInput& input);
  friend bool operator==(const SyntaxType& a, const SyntaxType& b);

 private:
  Variant v_;
};

// ---------------------------------------------------------------- expressions

// Expressions are kept as their tokens; the forms that other code looks
// into (a path, a literal, a block or invisible group around one of them)
// are parsed.
class SyntaxExpr;
struct ExprBlock {  // { expr }
  DelimSpan brace;
  Box<SyntaxExpr> inner;
  bool operator==(const ExprBlock&) const = default;
};
struct ExprGroup {  // an expression inside an invisible group (`$e` from macro_rules)
  DelimSpan group;
  Box<SyntaxExpr> inner;
  bool operator==(const ExprGroup&) const = default;
};

class SyntaxExpr {
 public:
  using Variant = OneOf<ExprPath, SyntaxLiteral, ExprBlock, TokenStream, ExprGroup>;

  // No tokens, until something is assigned.
  SyntaxExpr();
  QZ_VALUE_MEMBERS(SyntaxExpr);
  SyntaxExpr(ExprPath node);
  SyntaxExpr(SyntaxLiteral node);
  SyntaxExpr(ExprBlock node);
  SyntaxExpr(TokenStream node);
  SyntaxExpr(ExprGroup node);

  const Variant& variant() const { return v_; }
  Variant& variant() { return v_; }
  const ExprPath* path() const { return v_.get_if<ExprPath>(); }
  ExprPath* path() { return v_.get_if<ExprPath>(); }
  const SyntaxLiteral* literal() const { return v_.get_if<SyntaxLiteral>(); }
  const ExprBlock* block() const { return v_.get_if<ExprBlock>(); }
  ExprBlock* block() { return v_.get_if<ExprBlock>(); }
  const ExprGroup* group() const { return v_.get_if<ExprGroup>(); }
  ExprGroup* group() { return v_.get_if<ExprGroup>(); }
  // Tokens of an expression of any other form; null for the forms above.
  const TokenStream* verbatim() const { return v_.get_if<TokenStream>(); }

  void to_tokens(TokenStream& out) const;
  // Up to the end of the input (array lengths, attribute values).
  // "expected expression" when nothing is there.
  static SyntaxResult<SyntaxExpr> parse(ParseInput& input);
  // Up to the next `,` outside any group or turbofish (discriminants).
  static SyntaxResult<SyntaxExpr> parse_until_comma(ParseInput& input);
  // A generic const argument or a const parameter's default: a literal,
  // `-` and a number, a block, or a path.
  static SyntaxResult<SyntaxExpr> parse_const_arg(ParseInput& input);
  friend bool operator==(const SyntaxExpr& a, const SyntaxExpr& b);

 private:
  Variant v_;
};

// ---------------------------------------------------------------- generic arguments

struct AssocType {  // Item = T, Item<'a> = T
  Ident ident;
  Optional<AngleBracketedArgs> generics;
  Eq eq;
  SyntaxType ty;
  bool operator==(const AssocType&) const = default;
};
struct AssocConst {  // N = 3
  Ident ident;
  Optional<AngleBracketedArgs> generics;
  Eq eq;
  SyntaxExpr value;
  bool operator==(const AssocConst&) const = default;
};
struct Constraint {  // Item: Bound + Bound
  Ident ident;
  Optional<AngleBracketedArgs> generics;
  Colon colon;
  Bounds bounds;
  bool operator==(const Constraint&) const = default;
};

// One argument in `<...>`. A bare identifier (`N` in `Foo<N>`) reads as a type.
class GenericArgument {
 public:
  OneOf<Lifetime, SyntaxType, SyntaxExpr, AssocType, AssocConst, Constraint> v;

  GenericArgument() {}
  GenericArgument(Lifetime arg);
  GenericArgument(SyntaxType arg);
  GenericArgument(SyntaxExpr arg);
  GenericArgument(AssocType arg);
  GenericArgument(AssocConst arg);
  GenericArgument(Constraint arg);
  QZ_VALUE_MEMBERS(GenericArgument);

  const Lifetime* lifetime() const { return v.get_if<Lifetime>(); }
  const SyntaxType* type() const { return v.get_if<SyntaxType>(); }
  const SyntaxExpr* const_arg() const { return v.get_if<SyntaxExpr>(); }
  const AssocType* assoc_type() const { return v.get_if<AssocType>(); }
  const AssocConst* assoc_const() const { return v.get_if<AssocConst>(); }
  const Constraint* constraint() const { return v.get_if<Constraint>(); }

  void to_tokens(TokenStream& out) const;
  static SyntaxResult<GenericArgument> parse(ParseInput& input);
  friend bool operator==(const GenericArgument& a, const GenericArgument& b);
};

// ---------------------------------------------------------------- attributes

enum class AttrStyle : std::uint8_t { Outer, Inner };

// `#[path]`, `#[path(...)]` (any delimiter), `#[path = value]`; inner
// attributes `#![...]`. Its span runs from `#` to `]`.
class SyntaxAttribute {
 public:
  enum class Form : std::uint8_t { Path, List, NameValue };

  SyntaxAttribute() {}
  QZ_VALUE_MEMBERS(SyntaxAttribute);

  Pound pound;
  Optional<Bang> bang;  // inner style
  DelimSpan bracket;
  SyntaxPath path;

  AttrStyle style() const { return bang ? AttrStyle::Inner : AttrStyle::Outer; }
  Form form() const { return list_ ? Form::List : value_ ? Form::NameValue : Form::Path; }
  // The argument list's group (tokens as written), for the list form.
  const Group* list() const { return list_ ? &*list_ : nullptr; }
  // `=` and the value, for the name-value form.
  const Eq* eq() const { return eq_ ? &*eq_ : nullptr; }
  const SyntaxExpr* value() const { return value_ ? &value_->get() : nullptr; }
  // From `#` to the closing `]`.
  Span span() const { return pound.span().join(bracket.span); }

  // Hands the list's tokens (any delimiter) to `parser` as a complete
  // input whose end is the list's closing delimiter. The path-only and
  // name-value forms are refused: "expected attribute arguments in
  // parentheses: #[name(...)]" over the path, "expected parentheses:
  // #[name(...)]" at the `=`.
  template <class F>
  auto parse_args_with(F&& parser) const -> decltype(parser(std::declval<ParseInput&>())) {
    if (!list_) return args_error();
    return parse_with(list_->stream(), std::forward<F>(parser), list_->span_close());
  }
  template <Parseable T>
  SyntaxResult<T> parse_args() const {
    return parse_args_with([](ParseInput& in) { return T::parse(in); });
  }

  void to_tokens(TokenStream& out) const;
  static SyntaxResult<SyntaxAttribute> parse_outer(ParseInput& input);
  static SyntaxResult<SyntaxAttribute> parse(ParseInput& input);  // parse_outer
  static SyntaxResult<SyntaxAttribute> parse_inner(ParseInput& input);
  // Every outer attribute at the position (none is fine).
  static SyntaxResult<Vec<SyntaxAttribute>> parse_outer_list(ParseInput& input);
  // The same, appended to a node's own list in place.
  static SyntaxResult<void> parse_outer_list_into(ParseInput& input, Vec<SyntaxAttribute>& attrs);
  // Tokens compared, spans ignored.
  friend bool operator==(const SyntaxAttribute& a, const SyntaxAttribute& b);

 private:
  SyntaxError args_error() const;
  // `#[...]`, or `#![...]` when `inner`, into `attr` in place.
  static SyntaxResult<void> read(ParseInput& input, SyntaxAttribute& attr, bool inner);
  Optional<Group> list_;
  Optional<Eq> eq_;
  Optional<Box<SyntaxExpr>> value_;
};

// ---------------------------------------------------------------- generics

struct LifetimeParam {  // 'a: 'b + 'c
  Vec<SyntaxAttribute> attrs;
  Lifetime lifetime;
  Optional<Colon> colon;
  SeparatedList<Lifetime, Plus> bounds;

  LifetimeParam() {}
  explicit LifetimeParam(Lifetime lt);
  QZ_VALUE_MEMBERS(LifetimeParam);
  void to_tokens(TokenStream& out) const;
  bool operator==(const LifetimeParam&) const = default;
};
struct TypeParam {  // T: Bound = Default
  Vec<SyntaxAttribute> attrs;
  Ident ident;
  Optional<Colon> colon;
  Bounds bounds;
  Optional<Eq> eq;
  Optional<SyntaxType> default_type;

  TypeParam() {}
  explicit TypeParam(Ident id);
  QZ_VALUE_MEMBERS(TypeParam);
  void to_tokens(TokenStream& out) const;
  bool operator==(const TypeParam&) const = default;
};
struct ConstParam {  // const N: usize = 3
  Vec<SyntaxAttribute> attrs;
  Ident const_kw{"const"};
  Ident ident;
  Colon colon;
  SyntaxType ty;
  Optional<Eq> eq;
  Optional<SyntaxExpr> default_value;

  ConstParam() {}
  QZ_VALUE_MEMBERS(ConstParam);

  void to_tokens(TokenStream& out) const;
  bool operator==(const ConstParam&) const = default;
};

class GenericParam {
 public:
  OneOf<LifetimeParam, TypeParam, ConstParam> v;

  // An empty type parameter, the common kind, for a parse to fill in place.
  GenericParam();
  GenericParam(LifetimeParam p);
  GenericParam(TypeParam p);
  GenericParam(ConstParam p);
  QZ_VALUE_MEMBERS(GenericParam);

  const LifetimeParam* lifetime() const { return v.get_if<LifetimeParam>(); }
  LifetimeParam* lifetime() { return v.get_if<LifetimeParam>(); }
  const TypeParam* type() const { return v.get_if<TypeParam>(); }
  TypeParam* type() { return v.get_if<TypeParam>(); }
  const ConstParam* const_param() const { return v.get_if<ConstParam>(); }
  ConstParam* const_param() { return v.get_if<ConstParam>(); }

  void to_tokens(TokenStream& out) const;
  static SyntaxResult<GenericParam> parse(ParseInput& input);
  friend bool operator==(const GenericParam& a, const GenericParam& b);
};

struct PredicateLifetime {  // 'a: 'b + 'c
  Lifetime lifetime;
  Colon colon;
  SeparatedList<Lifetime, Plus> bounds;
  bool operator==(const PredicateLifetime&) const = default;
};
struct PredicateType {  // for<'a> T: Bound + 'a
  Optional<BoundLifetimes> lifetimes;
  SyntaxType bounded_ty;
  Colon colon;
  Bounds bounds;

  PredicateType() {}
  QZ_VALUE_MEMBERS(PredicateType);
  bool operator==(const PredicateType&) const = default;
};

class WherePredicate {
 public:
  OneOf<PredicateType, PredicateLifetime> v;

  // An empty type predicate, for a parse to fill in place.
  WherePredicate();
  WherePredicate(PredicateType p);
  WherePredicate(PredicateLifetime p);
  QZ_VALUE_MEMBERS(WherePredicate);

  const PredicateType* type() const { return v.get_if<PredicateType>(); }
  PredicateType* type() { return v.get_if<PredicateType>(); }
  const PredicateLifetime* lifetime() const { return v.get_if<PredicateLifetime>(); }
  PredicateLifetime* lifetime() { return v.get_if<PredicateLifetime>(); }

  void to_tokens(TokenStream& out) const;
  static SyntaxResult<WherePredicate> parse(ParseInput& input);
  friend bool operator==(const WherePredicate& a, const WherePredicate& b);
};

// `where A: B, C: D`. Prints `where` even with no predicates; the where
// clause of an impl header (WhereClauseTokens) prints nothing then.
struct WhereClause {
  Ident where_kw{"where"};
  SeparatedList<WherePredicate> predicates;

  WhereClause() {}
  QZ_VALUE_MEMBERS(WhereClause);

  void to_tokens(TokenStream& out) const;
  // `where` and predicates up to `{`, `;`, `=` or the end.
  static SyntaxResult<WhereClause> parse(ParseInput& input);
  bool operator==(const WhereClause&) const = default;
};

class ItemGenerics;

// `<'a, T: Clone, const N: usize>` with bounds, without defaults.
struct ImplGenerics {
  const ItemGenerics* generics;
  void to_tokens(TokenStream& out) const;
};
// `<'a, T, N>`.
struct TypeGenerics {
  const ItemGenerics* generics;
  void to_tokens(TokenStream& out) const;
};
// The where clause, or nothing when there is none or it is empty.
struct WhereClauseTokens {
  const WhereClause* clause;
  void to_tokens(TokenStream& out) const;
};
struct SplitGenerics {
  ImplGenerics impl_generics;
  TypeGenerics type_generics;
  WhereClauseTokens where_clause;
};

// The generic parameters of an item in written order and its optional
// where clause. The views of `split_for_impl` borrow the generics.
class ItemGenerics {
 public:
  Optional<Lt> lt;
  SeparatedList<GenericParam> params;
  Optional<Gt> gt;
  Optional<WhereClause> where_clause;

  ItemGenerics() {}
  QZ_VALUE_MEMBERS(ItemGenerics);

  bool empty() const { return params.empty(); }
  Vec<const LifetimeParam*> lifetimes() const;
  Vec<const TypeParam*> type_params() const;
  Vec<const ConstParam*> const_params() const;

  // Both parameter lists print every lifetime first, then type and const
  // parameters in written order; nothing at all without parameters.
  SplitGenerics split_for_impl() const { return {{this}, {this}, {where_clause ? &*where_clause : nullptr}}; }

  // Appends a parameter (adding `<`, `>` and the comma as needed).
  void push_param(GenericParam param);
  // The where clause, created empty when there is none.
  WhereClause& make_where_clause();
  void push_predicate(WherePredicate predicate);

  // `<...>` only; the where clause is not part of it.
  void to_tokens(TokenStream& out) const;
  // `<...>` when present; nothing otherwise. The where clause is read
  // where the item grammar puts it.
  static SyntaxResult<ItemGenerics> parse(ParseInput& input);
  friend bool operator==(const ItemGenerics& a, const ItemGenerics& b);
};

}  // namespace quenzel::lang
