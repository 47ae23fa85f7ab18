#[lower_hex("{_0:x}")]
#[binary(bound(T: core::fmt::Binary))]
struct Hex<T>(T);
