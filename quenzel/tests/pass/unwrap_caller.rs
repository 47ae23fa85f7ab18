// A failed `unwrap_*` reports the line of its caller, not of the derive.
use std::sync::atomic::{AtomicU32, Ordering};

static LINE: AtomicU32 = AtomicU32::new(0);

#[derive(quenzel::Unwrap)]
#[unwrap(ref)]
enum Shape {
    Circle(f64),
    Empty,
}

fn main() {
    std::panic::set_hook(Box::new(|info| LINE.store(info.location().unwrap().line(), Ordering::SeqCst)));
    let line = line!() + 1;
    let failed = std::panic::catch_unwind(|| Shape::Empty.unwrap_circle());
    assert!(failed.is_err());
    assert_eq!(LINE.load(Ordering::SeqCst), line);

    let line = line!() + 1;
    let failed = std::panic::catch_unwind(|| Shape::Circle(1.0).unwrap_empty_ref());
    assert!(failed.is_err());
    assert_eq!(LINE.load(Ordering::SeqCst), line);
}
