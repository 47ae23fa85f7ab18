#include "lang/quote.hpp"

#include <cstdint>

#include "lang/lexer.hpp"
#include "lang/panic.hpp"
#include "lang/string.hpp"
#include "lang/unicode.hpp"

namespace quenzel::lang {
namespace {

[[noreturn]] void template_error(const String& message) { panic("token template: " + message); }

// A repetition `#( ... ) sep? *` starting at the `#` at `i`: its body and
// separator, and how many trees it takes.
struct Repetition {
  const Group* body;
  char separator;  // 0 for none
  std::size_t length;
};

Repetition repetition_at(const Vec<TokenTree>& trees, std::size_t i) {
  const Group* g = trees[i + 1].group();
  if (i + 2 < trees.size() && trees[i + 2].is_punct('*')) return Repetition{g, 0, 3};
  if (i + 3 < trees.size() && trees[i + 2].is_punct() && trees[i + 3].is_punct('*'))
    return Repetition{g, trees[i + 2].punct()->ch(), 4};
  template_error("`#(...)` must be followed by `*` or by a separator and `*`");
}

bool starts_interpolation(const Vec<TokenTree>& trees, std::size_t i) {
  if (i + 1 >= trees.size() || !trees[i].is_punct('#')) return false;
  const TokenTree& next = trees[i + 1];
  return next.is_ident() || (next.group() && next.group()->delimiter() == Delimiter::Parenthesis);
}

}  // namespace

namespace detail {

// A template compiled once per process. It holds plain text, indexes and
// only tokens whose copies share nothing: groups and long texts share
// their contents through a count that is not thread-safe, so every
// expansion builds those afresh and the compiled form can be read by
// several threads at once.
struct TemplateProgram {
  struct Step {
    enum Kind : std::uint8_t { Ident, Literal, Group, Var, Repeat, Run } kind;
    char ch = 0;  // a repetition's separator or 0
    Delimiter delimiter = Delimiter::None;
    std::uint32_t text = 0;  // into `texts` (identifier, literal), `vars` or `leaves`; a repetition's `names`
    std::uint32_t end = 0;   // a group or repetition: the step past its body
    // A group: the trees its template holds, to reserve; a run: its trees;
    // a repetition: 1 when its body holds only runs and names.
    std::uint32_t size = 0;
  };
  String source;
  std::size_t size = 0;  // the trees of the template's top level, to reserve
  Vec<Step> steps;
  Vec<String> texts;
  // Runs of plain tokens, appended whole. Only tokens whose copies share
  // nothing (punctuation, texts kept inline), so every thread may copy them.
  Vec<TokenTree> leaves;
  Vec<String> vars;  // the names interpolated, once each
  Vec<Str> var_names;  // views of `vars`, made once they are all there
  // Per repetition: the names (into `vars`) interpolated in its body, once each.
  Vec<Vec<std::uint32_t>> names;
  // Per step, and the top level past the last: the most trees a group
  // expanded to so far, so that its next expansion reserves them at once
  // instead of regrowing. A hint only, so relaxed atomic loads and stores do.
  mutable Vec<std::uint32_t> seen;
  const TemplateProgram* next = nullptr;  // in the cache's chain
};

}  // namespace detail

namespace {

using detail::TemplateProgram;
using TemplateStep = TemplateProgram::Step;

std::uint32_t add_template_text(TemplateProgram& p, Str text) {
  p.texts.emplace_back(text);
  return static_cast<std::uint32_t>(p.texts.size() - 1);
}

std::uint32_t add_template_var(TemplateProgram& p, Str name) {
  for (std::size_t v = 0; v < p.vars.size(); ++v)
    if (p.vars[v] == name) return static_cast<std::uint32_t>(v);
  p.vars.emplace_back(name);
  return static_cast<std::uint32_t>(p.vars.size() - 1);
}

constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);

// Appends a plain token to the run its previous sibling went to, or starts one.
void add_template_leaf(TemplateProgram& p, std::size_t& run, TokenTree tree) {
  if (run == kNoRun) {
    TemplateStep step;
    step.kind = TemplateStep::Run;
    step.text = static_cast<std::uint32_t>(p.leaves.size());
    p.steps.push_back(step);
    run = p.steps.size() - 1;
  }
  p.leaves.push_back(std::move(tree));
  ++p.steps[run].size;
}

void compile_steps(const TokenStream& stream, TemplateProgram& p) {
  const auto& trees = stream.trees();
  // The run step of the previous sibling, when that was a plain token.
  std::size_t run = kNoRun;
  for (std::size_t i = 0; i < trees.size(); ++i) {
    const TokenTree& t = trees[i];
    TemplateStep step;
    if (const Punct* pu = t.punct(); pu && !starts_interpolation(trees, i)) {
      // Joint only to the `#` of the template: it must not glue to what
      // takes the `#`'s place.
      const Spacing spacing = starts_interpolation(trees, i + 1) ? Spacing::Alone : pu->spacing();
      add_template_leaf(p, run, Punct(pu->ch(), spacing));
      continue;
    }
    // A longer text is shared by its copies through a count, so it is made
    // afresh at each expansion.
    if (const Ident* id = t.ident(); id && id->text().size() <= detail::SmallText::kInline) {
      add_template_leaf(p, run, Ident(id->text()));
      continue;
    }
    if (const Literal* lit = t.literal(); lit && lit->text().size() <= detail::SmallText::kInline) {
      add_template_leaf(p, run, Literal(lit->text()));
      continue;
    }
    const std::size_t previous_run = run;
    run = kNoRun;
    if (starts_interpolation(trees, i)) {
      if (const Ident* name = trees[i + 1].ident()) {
        step.kind = TemplateStep::Var;
        step.text = add_template_var(p, name->text());
        p.steps.push_back(step);
        ++i;
        continue;
      }
      const Repetition rep = repetition_at(trees, i);
      const std::size_t at = p.steps.size();
      step.kind = TemplateStep::Repeat;
      step.ch = rep.separator;
      step.text = static_cast<std::uint32_t>(p.names.size());
      p.names.emplace_back();
      p.steps.push_back(step);
      compile_steps(rep.body->stream(), p);
      p.steps[at].end = static_cast<std::uint32_t>(p.steps.size());
      Vec<std::uint32_t>& names = p.names[p.steps[at].text];
      for (std::size_t k = at + 1; k < p.steps.size(); ++k) {
        if (p.steps[k].kind != TemplateStep::Var) continue;
        bool seen = false;
        for (std::uint32_t n : names) seen = seen || n == p.steps[k].text;
        if (!seen) names.push_back(p.steps[k].text);
      }
      bool flat = true;
      for (std::size_t k = at + 1; k < p.steps.size(); ++k)
        flat = flat && (p.steps[k].kind == TemplateStep::Var || p.steps[k].kind == TemplateStep::Run);
      p.steps[at].size = flat;
      i += rep.length - 1;
    } else if (const Group* g = t.group()) {
      const std::size_t at = p.steps.size();
      const std::size_t first_leaf = p.leaves.size();
      step.kind = TemplateStep::Group;
      step.delimiter = g->delimiter();
      // Room for the group's own trees, and more where interpolations
      // may add some: regrowing would move every token again.
      std::uint32_t size = static_cast<std::uint32_t>(g->stream().size());
      for (const TokenTree& inner : g->stream().trees())
        if (inner.is_punct('#')) size += 4;
      step.size = size;
      p.steps.push_back(step);
      compile_steps(g->stream(), p);
      p.steps[at].end = static_cast<std::uint32_t>(p.steps.size());
      // A group of plain tokens only (`[inline]`, `(deprecated)`) is built
      // once, made permanent when the template is published, and copied as
      // a plain token: no block to allocate and free at each expansion.
      const std::size_t body = p.steps.size() - at - 1;
      if (body == 0 || (body == 1 && p.steps[at + 1].kind == TemplateStep::Run)) {
        TokenStream contents;
        contents.reserve(p.leaves.size() - first_leaf);
        for (std::size_t k = first_leaf; k < p.leaves.size(); ++k) contents.push(std::move(p.leaves[k]));
        p.leaves.erase(p.leaves.begin() + first_leaf, p.leaves.end());
        p.steps.resize(at);
        run = previous_run;
        add_template_leaf(p, run, Group(g->delimiter(), std::move(contents)));
      }
    } else if (const Ident* id = t.ident()) {
      step.kind = TemplateStep::Ident;
      step.text = add_template_text(p, id->text());
      p.steps.push_back(step);
    } else {
      step.kind = TemplateStep::Literal;
      step.text = add_template_text(p, t.literal()->text());
      p.steps.push_back(step);
    }
  }
}

// The length and up to 32 bytes from each end: enough to tell a few hundred
// templates apart, for a few instructions per call.
std::size_t template_hash(Str text) noexcept {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  const std::size_t n = text.size();
  std::uint64_t h = n * kMul;
  auto mix = [&h](std::uint64_t w) {
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  };
  if (n < 8) {
    for (char c : text) mix(static_cast<unsigned char>(c));
    return static_cast<std::size_t>(h);
  }
  for (std::size_t i = 0; i < 4 && i * 8 + 8 <= n; ++i) {
    std::uint64_t w;
    __builtin_memcpy(&w, text.data() + i * 8, 8);
    std::uint64_t v;
    __builtin_memcpy(&v, text.data() + n - 8 - i * 8, 8);
    mix(w);
    mix(v);
  }
  return static_cast<std::size_t>(h);
}

const TemplateProgram* find_compiled(const TemplateProgram* chain, Str text) {
  for (; chain; chain = chain->next) {
    if (chain->source == text) return chain;
  }
  return nullptr;
}

// Each distinct template text is lexed and compiled once per process, into
// a table that only grows and whose templates never change: chains whose
// heads are swapped in atomically. A lookup takes no lock; threads that
// compile the same text at once keep the first one published.
const TemplateProgram* compiled_template(Str text) {
  constexpr std::size_t kChains = 512;
  static const TemplateProgram* chains[kChains];
  const TemplateProgram** head = &chains[template_hash(text) % kChains];
  const TemplateProgram* first = __atomic_load_n(head, __ATOMIC_ACQUIRE);
  if (const TemplateProgram* found = find_compiled(first, text)) return found;

  // A malformed template panics before anything is kept.
  struct Owned {
    TemplateProgram* program = new TemplateProgram{};
    ~Owned() { delete program; }
  } owned;
  TemplateProgram& program = *owned.program;
  program.source = String(text);
  const TokenStream tokens = lex_call_site(program.source);
  program.size = tokens.size();
  compile_steps(tokens, program);
  program.seen.resize(program.steps.size() + 1);
  program.var_names.reserve(program.vars.size());
  for (const String& name : program.vars) program.var_names.push_back(name);
  program.next = first;
  // Other threads copy the constant groups once the program is published.
  auto set_permanent = [&program](bool permanent) {
    for (const TokenTree& leaf : program.leaves)
      if (const Group* g = leaf.group()) g->set_permanent(permanent);
  };
  set_permanent(true);
  // On failure, `next` becomes the chain another thread published meanwhile.
  while (!__atomic_compare_exchange_n(head, &program.next, &program, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
    if (const TemplateProgram* found = find_compiled(program.next, text)) {
      set_permanent(false);  // never shared: freed with the program
      return found;
    }
  }
  owned.program = nullptr;
  return &program;
}

// The value each name of a template stands for during one expansion, by
// its index in `vars`; null for a name without an argument. Inside a
// repetition, a list's slot holds its current element.
using Slots = const TemplateValue**;

const TemplateValue& slot_value(const TemplateProgram& p, Slots slots, std::uint32_t var) {
  if (!slots[var]) template_error("no argument for `#" + p.vars[var] + "`");
  return *slots[var];
}

void expand_steps(const TemplateProgram& p, std::uint32_t begin, std::uint32_t end, Slots slots, TokenStream& out);

// Hints past this many trees are not kept: one huge item must not make
// every later expansion reserve as much.
constexpr std::size_t kLargestHint = 1024;

std::size_t reserve_hint(const TemplateProgram& p, std::size_t at, std::size_t size) {
  const std::size_t seen = __atomic_load_n(&p.seen[at], __ATOMIC_RELAXED);
  return seen > size ? seen : size;
}

void note_size(const TemplateProgram& p, std::size_t at, std::size_t size) {
  if (size <= kLargestHint && size > __atomic_load_n(&p.seen[at], __ATOMIC_RELAXED))
    __atomic_store_n(&p.seen[at], static_cast<std::uint32_t>(size), __ATOMIC_RELAXED);
}

// A variable's slot holds no argument, or a list outside a repetition.
[[noreturn, gnu::cold, gnu::noinline]] void bad_variable(const TemplateProgram& p, Slots slots, std::uint32_t var) {
  slot_value(p, slots, var);
  template_error("list argument `#" + p.vars[var] + "` outside a repetition");
}

inline void interpolate(const TemplateProgram& p, Slots slots, std::uint32_t var, TokenStream& out) {
  const TemplateValue* v = slots[var];
  if (!v || v->is_list()) [[unlikely]]
    bad_variable(p, slots, var);
  v->append_to(out);
}

inline void copy_run(const TemplateProgram& p, const TemplateStep& step, TokenStream& out) {
  // A lone token (a separator, mostly) is copied inline, without a call to memcpy.
  if (step.size == 1)
    out.append_unshared(p.leaves.data() + step.text, 1);
  else
    out.append_unshared(p.leaves.data() + step.text, step.size);
}

// One list a repetition walks: its name, the whole list, and the element
// its slot points at during one repeat.
struct RepeatedList {
  std::uint32_t var;
  const TemplateValue* outer;
  union Current {
    Current() {}
    TemplateValue value;
  } current;
};

// Out of line, as the group's below: the loop of expand_steps then keeps
// a small frame and its state in registers.
[[gnu::noinline]] void expand_repetition(const TemplateProgram& p, std::uint32_t at, Slots slots, TokenStream& out) {
  const TemplateStep& step = p.steps[at];
  const Vec<std::uint32_t>& names = p.names[step.text];
  // A repetition names a few lists at most: no heap block for them.
  RepeatedList local[8];
  Vec<RepeatedList> heap;
  RepeatedList* lists = local;
  if (names.size() > sizeof local / sizeof local[0]) {
    heap.resize(names.size());
    lists = heap.data();
  }
  std::size_t n_lists = 0;
  for (std::uint32_t v : names) {
    const TemplateValue* value = slots[v];
    if (!value) [[unlikely]]
      bad_variable(p, slots, v);  // no argument for it
    if (value->is_list()) {
      lists[n_lists].var = v;
      lists[n_lists].outer = value;
      ++n_lists;
    }
  }
  if (n_lists == 0) template_error("`#(...)` repeats no list argument");
  const std::size_t count = lists[0].outer->size();
  for (std::size_t j = 1; j < n_lists; ++j) {
    const std::size_t n = lists[j].outer->size();
    if (n != count) {
      template_error("lists of different lengths in one repetition: `" + p.vars[lists[0].var] + "` has " +
                     to_decimal(count) + ", `" + p.vars[lists[j].var] + "` has " + to_decimal(n));
    }
  }
  if (count == 0) return;
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0 && step.ch) out.push(Punct(step.ch, Spacing::Alone));
    for (std::size_t j = 0; j < n_lists; ++j) {
      ::new (static_cast<void*>(&lists[j].current.value)) TemplateValue((*lists[j].outer)[k]);
      slots[lists[j].var] = &lists[j].current.value;
    }
    if (!step.size) {
      expand_steps(p, at + 1, step.end, slots, out);
      continue;
    }
    // Runs and names only (`#a: #b`): walked here, without a call per element.
    for (std::uint32_t i = at + 1; i < step.end; ++i) {
      const TemplateStep& inner = p.steps[i];
      if (inner.kind == TemplateStep::Run)
        copy_run(p, inner, out);
      else
        interpolate(p, slots, inner.text, out);
    }
  }
  for (std::size_t j = 0; j < n_lists; ++j) slots[lists[j].var] = lists[j].outer;
}

[[gnu::noinline]] void expand_group(const TemplateProgram& p, std::uint32_t at, Slots slots, TokenStream& out) {
  const TemplateStep& step = p.steps[at];
  TokenStream inner;
  // One place more, for the group's own record (see Group).
  inner.reserve(reserve_hint(p, at, step.size) + 1);
  expand_steps(p, at + 1, step.end, slots, inner);
  note_size(p, at, inner.size());
  out.push_group(step.delimiter, std::move(inner));
}

void expand_steps(const TemplateProgram& p, std::uint32_t begin, std::uint32_t end, Slots slots, TokenStream& out) {
  // No exact reserve of `out`: repetitions call this once per element on
  // the same output, and an exact reserve each time would copy it every time.
  const TemplateStep* const steps = p.steps.data();
  for (std::uint32_t i = begin; i < end;) {
    const TemplateStep& step = steps[i];
    switch (step.kind) {
      case TemplateStep::Run:
        copy_run(p, step, out);
        ++i;
        break;
      case TemplateStep::Var:
        interpolate(p, slots, step.text, out);
        ++i;
        break;
      case TemplateStep::Group:
        expand_group(p, i, slots, out);
        i = step.end;
        break;
      case TemplateStep::Repeat:
        expand_repetition(p, i, slots, out);
        i = step.end;
        break;
      case TemplateStep::Ident:
        out.push(Ident(p.texts[step.text]));
        ++i;
        break;
      case TemplateStep::Literal:
        out.push(Literal(p.texts[step.text]));
        ++i;
        break;
    }
  }
}

// Names are a few letters: compared here rather than by a call to memcmp,
// by two loads from each that may overlap, within both names.
template <class Word>
bool same_ends(const char* a, const char* b, std::size_t n) {
  Word x, y, u, v;
  __builtin_memcpy(&x, a, sizeof x);
  __builtin_memcpy(&y, b, sizeof y);
  __builtin_memcpy(&u, a + n - sizeof u, sizeof u);
  __builtin_memcpy(&v, b + n - sizeof v, sizeof v);
  return ((x ^ y) | (u ^ v)) == 0;
}

inline bool same_name(Str a, Str b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  if (n >= 8) {
    for (std::size_t i = 0; i + 16 < n; i += 8)  // names past 16 bytes are rare
      if (!same_ends<std::uint64_t>(p + i, q + i, 8)) return false;
    return n <= 16 ? same_ends<std::uint64_t>(p, q, n) : same_ends<std::uint64_t>(p + n - 16, q + n - 16, 16);
  }
  if (n >= 4) return same_ends<std::uint32_t>(p, q, n);
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

bool is_identifier(Str text) {
  if (text.empty()) return false;
  // Generated names are ASCII: told by their bytes, without decoding.
  bool ascii = true, word = text[0] == '_' || ((text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z');
  for (char c : text) {
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    word = word && (c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'));
  }
  if (ascii) return word;
  std::size_t pos = 0;
  const char32_t first = unicode::decode_utf8(text, pos);
  if (first != '_' && !unicode::is_xid_start(first)) return false;
  while (pos < text.size()) {
    if (!unicode::is_xid_continue(unicode::decode_utf8(text, pos))) return false;
  }
  return true;
}

}  // namespace

void TemplateValue::append_text(Str text, TokenStream& out) { out.push(Literal::string(text)); }

TokenTemplate::TokenTemplate(Str text) : program_(compiled_template(text)) {}

TokenStream TokenTemplate::expand(std::initializer_list<TemplateArg> args) const {
  TokenStream out;
  // A fresh stream: reserved once, not per repetition.
  const std::size_t top = program_->steps.size();
  out.reserve(reserve_hint(*program_, top, program_->size));
  expand_into(out, args);
  note_size(*program_, top, out.size());
  return out;
}

void TokenTemplate::expand_into(TokenStream& out, std::initializer_list<TemplateArg> args) const {
  // Each name is looked up among the arguments once, not at every use.
  const TemplateProgram& p = *program_;
  const TemplateValue* local[16];
  Vec<const TemplateValue*> heap;
  Slots slots = local;
  if (p.vars.size() > sizeof local / sizeof local[0]) {
    heap.resize(p.vars.size());
    slots = heap.data();
  }
  // Callers mostly pass the arguments in the order the template first
  // names them, so the argument at the name's own place is tried first.
  const TemplateArg* const first = args.begin();
  const std::size_t n_args = args.size();
  for (std::size_t v = 0; v < p.vars.size(); ++v) {
    const Str name = p.var_names[v];
    if (v < n_args && same_name(first[v].name, name)) {
      slots[v] = &first[v].value;
      continue;
    }
    slots[v] = nullptr;
    for (std::size_t a = 0; a < n_args; ++a) {
      if (same_name(first[a].name, name)) {
        slots[v] = &first[a].value;
        break;
      }
    }
  }
  expand_steps(p, 0, static_cast<std::uint32_t>(p.steps.size()), slots, out);
}

TokenStream quote(Str text, std::initializer_list<TemplateArg> args) {
  return TokenTemplate(text).expand(args);
}

Ident format_identifier(Str text, Span span) {
  const bool raw = text.size() > 2 && text.substr(0, 2) == "r#";
  const Str name = raw ? text.substr(2) : text;
  bool ok = is_identifier(name);
  if (raw && (name == "_" || name == "crate" || name == "self" || name == "super" || name == "Self")) ok = false;
  if (!ok) panic("`" + String(text) + "` is not a valid identifier");
  return Ident(text, span);
}

}  // namespace quenzel::lang
