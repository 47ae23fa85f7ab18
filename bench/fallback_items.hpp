// Item definitions in the style of real crates, for machines without
// Debian's crate sources: the benchmarks' corpus then is these items.
#pragma once

namespace quenzel::bench {

// load_corpus passes this text to add_source as if it were one source file. It is lexed as a whole
// first, so a single lexical error anywhere in it would leave the corpus empty. The items cut from
// it are then lexed and parsed one by one, and one that fails is dropped and counted as refused in
// the line printed to stderr. Names are never resolved, so an item may mention types defined
// nowhere, but its syntax has to be right. The raw string keeps quotes and newlines as written and
// ends at the first `)rust"`, which the items must not contain. Adding or removing items changes
// the byte total behind the throughput figures.
inline constexpr const char* fallback_items = R"rust(
/// A position in a source file.
#[derive(Clone, Copy, Debug, PartialEq, Eq, Hash, PartialOrd, Ord)]
pub struct LineColumn {
    /// The 1-indexed line in the source file on which the span starts or ends.
    pub line: usize,
    /// The 0-indexed column (in UTF-8 characters) in the source file.
    pub column: usize,
}

#[derive(Debug, Clone)]
pub struct Config<'a> {
    pub name: &'a str,
    pub(crate) verbose: bool,
    pub jobs: Option<u32>,
    paths: Vec<std::path::PathBuf>,
    env: std::collections::HashMap<String, String>,
}

#[repr(transparent)]
pub struct Wrapper<T: ?Sized>(pub T);

pub struct Id(u64);

pub struct Marker;

#[derive(Default)]
pub(crate) struct Counters {
    hits: core::sync::atomic::AtomicU64,
    misses: core::sync::atomic::AtomicU64,
    #[allow(dead_code)]
    evictions: core::sync::atomic::AtomicU64,
}

/// An error that can occur while parsing.
#[derive(Debug)]
#[non_exhaustive]
pub enum Error {
    /// The input ended too early.
    UnexpectedEof,
    /// A character that does not belong here.
    InvalidChar { found: char, offset: usize },
    /// An I/O failure underneath.
    Io(std::io::Error),
    /// Something else, with a message.
    Custom(Box<str>),
}

#[derive(Clone, Copy, PartialEq, Eq, Debug)]
#[repr(u8)]
pub enum Level {
    Error = 1,
    Warn,
    Info,
    Debug,
    Trace,
}

pub enum Value {
    Null,
    Bool(bool),
    Number(Number),
    String(String),
    Array(Vec<Value>),
    Object(Map<String, Value>),
}

pub struct Map<K, V, S = std::collections::hash_map::RandomState> {
    map: std::collections::HashMap<K, V, S>,
}

pub struct Iter<'a, K: 'a, V: 'a> {
    inner: std::slice::Iter<'a, (K, V)>,
    remaining: usize,
}

pub struct Entry<'a, K, V>
where
    K: Eq + std::hash::Hash,
{
    key: K,
    table: &'a mut RawTable<(K, V)>,
    hash: u64,
}

pub struct RawTable<T, A: Allocator + Clone = Global> {
    ctrl: core::ptr::NonNull<u8>,
    bucket_mask: usize,
    growth_left: usize,
    items: usize,
    alloc: A,
    marker: core::marker::PhantomData<T>,
}

pub struct Global;

pub trait Allocator {}

pub struct Number {
    n: N,
}

#[derive(Copy, Clone)]
enum N {
    PosInt(u64),
    /// Always less than zero.
    NegInt(i64),
    /// Always finite.
    Float(f64),
}

pub struct Buffer<const N: usize> {
    bytes: [core::mem::MaybeUninit<u8>; N],
    len: usize,
}

#[derive(Clone)]
pub struct Handler<F>
where
    F: Fn(&str) -> Result<(), Box<dyn std::error::Error + Send + Sync + 'static>> + Clone,
{
    callback: F,
    name: &'static str,
}

pub struct Callbacks {
    on_start: Option<Box<dyn FnMut() + Send>>,
    on_item: Option<Box<dyn for<'a> FnMut(&'a [u8]) -> usize + Send>>,
    on_end: Option<fn(u32) -> bool>,
    raw: unsafe extern "C" fn(*mut core::ffi::c_void, usize) -> i32,
}

#[repr(C)]
pub union Bits {
    pub as_u64: u64,
    pub as_f64: f64,
    pub as_bytes: [u8; 8],
}

#[derive(Debug, Clone, PartialEq)]
pub enum Expr<'a> {
    Literal(Literal<'a>),
    Unary { op: UnOp, expr: Box<Expr<'a>> },
    Binary { op: BinOp, lhs: Box<Expr<'a>>, rhs: Box<Expr<'a>> },
    Call { callee: Box<Expr<'a>>, args: Vec<Expr<'a>> },
    Index(Box<Expr<'a>>, Box<Expr<'a>>),
    Path(&'a str),
}

#[derive(Debug, Clone, PartialEq)]
pub enum Literal<'a> {
    Int(i128),
    Float(f64),
    Str(std::borrow::Cow<'a, str>),
    Char(char),
}

#[derive(Debug, Clone, Copy, PartialEq, Eq)]
pub enum UnOp {
    Neg,
    Not,
    Deref,
}

#[derive(Debug, Clone, Copy, PartialEq, Eq)]
pub enum BinOp {
    Add,
    Sub,
    Mul,
    Div,
    Rem,
    And,
    Or,
    BitXor,
    BitAnd,
    BitOr,
    Shl,
    Shr,
}

pub struct Parser<'s, R: std::io::Read = &'s [u8]> {
    reader: R,
    scratch: Vec<u8>,
    line: usize,
    column: usize,
    source: core::marker::PhantomData<&'s ()>,
}

#[derive(Debug, Default, Clone, Copy, PartialEq, Eq, PartialOrd, Ord, Hash)]
pub struct Duration {
    secs: i64,
    nanos: i32,
}

pub struct NaiveDateTime {
    date: NaiveDate,
    time: NaiveTime,
}

#[derive(PartialEq, Eq, PartialOrd, Ord, Copy, Clone)]
pub struct NaiveDate {
    ymdf: i32,
}

#[derive(PartialEq, Eq, Hash, PartialOrd, Ord, Copy, Clone)]
pub struct NaiveTime {
    secs: u32,
    frac: u32,
}

#[derive(Clone, Debug)]
pub struct Regex {
    pattern: std::sync::Arc<str>,
    program: std::sync::Arc<Program>,
    pool: Box<Pool<std::cell::RefCell<Cache>>>,
}

pub struct Program;
pub struct Cache;
pub struct Pool<T>(std::sync::Mutex<Vec<Box<T>>>);

pub enum ClassSet {
    Item(ClassSetItem),
    BinaryOp(ClassSetBinaryOp),
}

pub enum ClassSetItem {
    Empty(Span),
    Literal(Literal<'static>),
    Range(ClassSetRange),
    Ascii(ClassAscii),
    Bracketed(Box<ClassBracketed>),
    Union(ClassSetUnion),
}

pub struct Span {
    pub start: Position,
    pub end: Position,
}

pub struct Position {
    pub offset: usize,
    pub line: usize,
    pub column: usize,
}

pub struct ClassSetRange { pub span: Span, pub start: char, pub end: char }
pub struct ClassAscii { pub span: Span, pub kind: u8, pub negated: bool }
pub struct ClassBracketed { pub span: Span, pub negated: bool, pub kind: ClassSet }
pub struct ClassSetUnion { pub span: Span, pub items: Vec<ClassSetItem> }
pub struct ClassSetBinaryOp { pub span: Span, pub lhs: Box<ClassSet>, pub rhs: Box<ClassSet> }

bitflags_like! {}

pub struct Flags {
    bits: u32,
}

pub struct Deserializer<R> {
    read: R,
    scratch: Vec<u8>,
    remaining_depth: u8,
    #[cfg(feature = "float_roundtrip")]
    single_precision: bool,
    #[cfg(feature = "unbounded_depth")]
    disable_recursion_limit: bool,
}

pub struct StreamDeserializer<'de, R, T> {
    de: Deserializer<R>,
    offset: usize,
    failed: bool,
    output: core::marker::PhantomData<T>,
    lifetime: core::marker::PhantomData<&'de ()>,
}

pub(crate) enum State<'a, T: Clone + 'a, E = std::io::Error>
where
    T: core::fmt::Debug,
{
    Empty,
    Pending { waker: Option<std::task::Waker>, since: std::time::Instant },
    Ready(Result<&'a T, E>),
    Done,
}

pub struct Matrix<T, const R: usize, const C: usize>([[T; C]; R]);

pub struct Node<K, V> {
    keys: [core::mem::MaybeUninit<K>; 11],
    vals: [core::mem::MaybeUninit<V>; 11],
    parent: Option<core::ptr::NonNull<Node<K, V>>>,
    parent_idx: core::mem::MaybeUninit<u16>,
    len: u16,
}

pub struct Tagged<T> where T: Default + Copy {
    pub tag: &'static str,
    pub value: T,
    pub history: [T; 4],
}

#[must_use = "iterators are lazy and do nothing unless consumed"]
pub struct Map2<I, F> {
    iter: I,
    f: F,
}

pub enum Cow2<'a, B: ?Sized + 'a>
where
    B: ToOwned,
{
    Borrowed(&'a B),
    Owned(<B as ToOwned>::Owned),
}

pub struct Sender<T> {
    inner: std::sync::Arc<Shared<T>>,
}

pub struct Shared<T> {
    queue: std::sync::Mutex<std::collections::VecDeque<T>>,
    available: std::sync::Condvar,
    senders: core::sync::atomic::AtomicUsize,
    disconnected: core::sync::atomic::AtomicBool,
}

#[derive(Debug, Clone, Copy, PartialEq, Eq, Hash)]
pub enum Ordering2 {
    Less = -1,
    Equal = 0,
    Greater = 1,
}

pub struct Table {
    rows: Vec<Row>,
    widths: Box<[usize]>,
    style: &'static Style,
}

pub struct Row(Vec<String>);
pub struct Style {
    top: (char, char, char),
    separator: Option<(char, char, char)>,
    padding: usize,
}
)rust";

}  // namespace quenzel::bench
