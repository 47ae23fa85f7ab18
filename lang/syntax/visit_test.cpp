/*
 * Checks both walks by running them over parsed source. The read-only tests print the visited
 * nodes into one string, so a missed child, a repeated visit or a changed order all fail the
 * comparison. The rewriting test edits a parsed item in place and compares it, node by node, with
 * the same item parsed from source already holding the replacement.
 */
#include "lang/syntax/visit.hpp"

#include "lang/syntax/testing.hpp"

namespace quenzel::lang {
namespace {

using testing::parsed;
using testing::text_of;

// Records the one-identifier type paths, expression paths and lifetimes met.
struct Collector : SyntaxVisitor {
  std::string seen;
  void visit_type_path(const TypePath& node) override {
    if (auto* id = node.path.get_ident()) seen += "T:" + std::string(id->text()) + " ";
    // Without the base call the walk would stop at `Vec` and miss the `T` of `Vec<T>`.
    SyntaxVisitor::visit_type_path(node);
  }
  void visit_expr_path(const ExprPath& node) override {
    if (auto* id = node.path.get_ident()) seen += "E:" + std::string(id->text()) + " ";
    SyntaxVisitor::visit_expr_path(node);
  }
  void visit_lifetime(const Lifetime& node) override { seen += "L:" + std::string(node.ident.text()) + " "; }
};

std::string collect(std::string_view type) {
  Collector c;
  c.visit_type(parsed<SyntaxType>(type));
  return c.seen;
}

TEST(SyntaxVisitor, ReachesEveryPartOfAType) {
  EXPECT_EQ(collect("Vec<T>"), "T:T ");
  EXPECT_EQ(collect("&'a [T; N]"), "L:a T:T E:N ");
  EXPECT_EQ(collect("Foo<{ N }, 'b, Item = U, X: Bound<V>>"), "E:N L:b T:U T:V ");
  EXPECT_EQ(collect("<T as Tr<A>>::X"), "T:T T:A ");
  EXPECT_EQ(collect("for<'x> fn(&'x A) -> B"), "L:x L:x T:A T:B ");
  EXPECT_EQ(collect("Box<dyn Fn(&C) -> D + 'e>"), "T:C T:D L:e ");
  EXPECT_EQ(collect("(impl I<J>, *const K, [L])"), "T:J T:K T:L ");
  EXPECT_EQ(collect("m!(T)"), "");
}

TEST(SyntaxVisitor, WalksGenericsAndFields) {
  Collector c;
  // The parameter names `T` and `N` are declarations, not paths, so they are not recorded. The
  // where clause comes before the field, giving `T:X L:a` ahead of `T:Y`.
  c.visit_item(parsed<ItemDefinition>(
      "struct S<'a, T: Tr<U> = V, const N: W = 3> where X: 'a { f: Y } "));
  EXPECT_EQ(c.seen, "L:a T:U T:V T:W T:X L:a T:Y ");
}

// Replaces the segment `Self` with `Foo<T>`, as a derive does for its item.
struct ReplaceSelf : SyntaxRewriter {
  PathSegment replacement = parse_template<PathSegment>(lex_call_site("Foo<T>"));
  void visit_path_segment(PathSegment& node) override {
    // A replaced segment is not walked again. Other segments still need their arguments visited,
    // or the `Self` inside `Box<Self>` would stay.
    if (node.ident == "Self")
      node = replacement;
    else
      visit_path_arguments(node.arguments);
  }
};

TEST(SyntaxRewriter, ReplacesPathSegments) {
  ItemDefinition item = parsed<ItemDefinition>(
      "struct W<T: PartialEq<Self>>(Box<Self>, Self::Assoc, [u8; 2]) where Self: Sized;");
  ReplaceSelf r;
  r.visit_item(item);
  // Spacing of the new `>` differs from a lexed `>>`, so compare the nodes.
  ItemDefinition expected = parsed<ItemDefinition>(
      "struct W<T: PartialEq<Foo<T>>>(Box<Foo<T>>, Foo<T>::Assoc, [u8; 2]) where Foo<T>: Sized;");
  EXPECT_EQ(item.generics, expected.generics);
  const auto& fields = item.data.as_struct()->fields.fields;
  const auto& want = expected.data.as_struct()->fields.fields;
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(fields[i].ty, want[i].ty) << i;
}

}  // namespace
}  // namespace quenzel::lang
