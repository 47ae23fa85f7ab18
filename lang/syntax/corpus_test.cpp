// Every struct, enum and union in the sources of a few real crates parses
// and prints back exactly. Runs where the Debian crate sources are
// installed (librust-syn-dev, librust-serde-json-dev, librust-regex-syntax-dev, ...).
#include "lang/syntax/corpus.hpp"

#include "lang/syntax/testing.hpp"

namespace quenzel::lang {
namespace {

TEST(RealWorldItems, ParseAndPrintBack) {
  auto dirs = corpus::crate_dirs({"syn-", "serde_json-", "regex-syntax-", "serde-", "chrono-", "libc-",
                                  "typenum-", "rkyv-", "regex-", "toml-", "uuid-", "rayon-", "hashbrown-",
                                  "indexmap-", "smallvec-", "proc-macro2-", "wasm-bindgen-backend-"});
  if (dirs.empty()) GTEST_SKIP() << "no crate sources under /usr/share/cargo/registry";
  std::size_t items = 0, failures = 0;
  for (const auto& dir : dirs) {
    // Only `src/`: the crates' own tests hold token streams no compiler passes.
    for (const auto& file : corpus::rust_files(dir / "src")) {
      std::string source = corpus::read_file(file);
      LexResult lx = lex(source);
      if (lx.error) continue;
      Vec<TokenStream> cut;
      corpus::cut_items(lx.tokens, cut);
      for (const TokenStream& item : cut) {
        ++items;
        auto r = parse_item(item);
        std::string why;
        if (!r) {
          ++failures;
          ADD_FAILURE() << file.string() << " at " << lx.spans.describe(r.error().start()) << ": "
                        << r.error().message() << "\n  " << Str(to_string(item)).substr(0, 300);
        } else if (!testing::same_tokens_and_spans(to_token_stream(*r), item, &why)) {
          ++failures;
          ADD_FAILURE() << file.string() << ": printed back differently: " << why;
        }
        if (failures > 20) return;
      }
    }
  }
  EXPECT_GT(items, 500u);
  std::printf("%zu items from %zu crates\n", items, dirs.size());
}

}  // namespace
}  // namespace quenzel::lang
