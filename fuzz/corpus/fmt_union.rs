#[upper_exp(fmt = "{}", x)]
#[pointer("{}", )]
#[octal(bound = "T: Octal")]
#[lower_exp("{e\u{301}}")]
union U<T: Copy> { a: T }
