// The C ABI through which the Rust bridge calls the C++ core: the only door
// between the two. Tokens cross it in the wire format of bridge/wire.md;
// nothing is kept between calls, and no C++ exception leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

#include "lang/string.hpp"
#include "lang/tokens.hpp"
#include "lang/vec.hpp"
#include "src/lib.hpp"

extern "C" {

// A buffer handed out by the core; `owner` is what quenzel_free releases.
struct QuenzelBuffer {
  const std::uint8_t* data;
  std::size_t len;
  void* owner;
};

enum : std::int32_t {
  QUENZEL_TOKENS = 0,  // `out` holds the output tokens, wire-encoded
  QUENZEL_PANIC = 1,   // `out` holds the panic message, UTF-8 text
};

// Runs the derive with the trait name `name` on the wire-encoded item tokens
// `input`. Always fills `out`, which the caller releases with quenzel_free.
std::int32_t quenzel_derive(const char* name, std::size_t name_len, const std::uint8_t* input,
                            std::size_t input_len, QuenzelBuffer* out) noexcept;

// The same call, answered in plain records only (no text, no references to
// input tokens): what the bridge checks the other answer against in tests.
std::int32_t quenzel_derive_plain(const char* name, std::size_t name_len, const std::uint8_t* input,
                                  std::size_t input_len, QuenzelBuffer* out) noexcept;

void quenzel_free(QuenzelBuffer* buffer) noexcept;

}  // extern "C"

namespace quenzel::ffi {

// The wire format of bridge/wire.md. The input: the bridge's records, span
// ids implicit in their order. Decoding checks every record and throws
// MalformedBuffer on a malformed buffer.
lang::String encode_input(const lang::TokenStream& stream);
// A buffer the bridge cannot have written: a fault of ours, reported as an
// internal error.
class MalformedBuffer : public std::exception {
 public:
  explicit MalformedBuffer(lang::String message) : message_(static_cast<lang::String&&>(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  lang::String message_;
};

lang::TokenStream decode_input(lang::Str wire);

// An answer in 32-bit words, as the bridge reads it.
using Words = lang::Vec<std::uint32_t>;

// The answer in plain records only.
Words encode_plain(const lang::TokenStream& output);

// The answer to a call, `output`, in the form the bridge rebuilds with the
// least work: a leaf token taken over unchanged from `input` goes back as a
// reference to the compiler's own token, and a run of at least
// `shortest_text` call-site trees that text gives back exactly goes as text
// the compiler lexes itself. Below that, a text's fixed cost (a source file,
// a call) exceeds that of building the trees one by one.
inline constexpr std::size_t kShortestText = 4;
Words encode_answer(const lang::TokenStream& output, const lang::TokenStream& input,
                    std::size_t shortest_text = kShortestText);

// The door itself: runs `entry` (null: no derive has that name) on the
// wire-encoded input and turns every outcome into a status and a buffer.
// `plain`: the answer in plain records, as encode_plain writes them.
std::int32_t run(EntryFunction entry, lang::Str trait_name, lang::Str input,
                 QuenzelBuffer* out, bool plain = false) noexcept;

}  // namespace quenzel::ffi
