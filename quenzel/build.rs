//! `core::error::Error` exists from Rust 1.81; on older compilers
//! `TryUnwrapError` goes without that impl rather than the crate without
//! them.

use std::env;
use std::process::Command;

fn main() {
    println!("cargo:rerun-if-changed=build.rs");
    let rustc = env::var_os("RUSTC").unwrap_or_else(|| "rustc".into());
    let minor = Command::new(rustc)
        .arg("--version")
        .output()
        .ok()
        .and_then(|o| String::from_utf8(o.stdout).ok())
        .and_then(|v| v.split(['.', ' ']).nth(2).and_then(|m| m.parse::<u32>().ok()))
        .unwrap_or(0);
    if minor >= 80 {
        println!("cargo:rustc-check-cfg=cfg(quenzel_core_error)");
    }
    if minor >= 81 {
        println!("cargo:rustc-cfg=quenzel_core_error");
    }
}
