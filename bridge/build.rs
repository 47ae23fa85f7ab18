//! Compiles the C++ core (every `lang/**/*.cpp` and `src/**/*.cpp` but the
//! `*_test.cpp` files) with the system's C++ compiler into a static library
//! that the bridge links. Needs no CMake: the sources are combined into as
//! many units as there are job slots, eight at most and three sources at
//! least to a unit (each unit parses the headers once, which costs more
//! than most sources themselves), balanced by the sources' measured costs
//! (bridge/unit-costs.txt); the units are compiled in parallel here, and a
//! unit is recompiled only when a file it includes has changed since its
//! object was built. `CXXFLAGS` (or `CXXFLAGS_<target>`) is appended to the flags
//! below. Beside them it compiles the bridge's token work (`tokens.rs`) as an
//! optimized crate (see `TokensCrate`).
//!
//! This script is compiled before anything else of a user's build can start,
//! so it is written to compile fast: plain loops and few generic calls (every
//! closure, sort or thread pool would be instantiated and compiled here
//! anew). The compilers run as child processes, polled, without threads.
//!
//! Written for the `rust-version` of the manifest (1.63: no let-else, no
//! `is_some_and`, no `std::os::fd`).

use std::env;
use std::fs;
use std::io::{ErrorKind, Read, Write};
use std::mem::ManuallyDrop;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Stdio};
use std::time::{Duration, SystemTime};

const NEEDS: &str = "quenzel-derive needs a C++20 compiler: GCC 11 or newer, or Clang 14 or newer";

// NDEBUG as in the CMake release builds: a failed assert must not abort the
// compiler that loaded us. OPTIMIZE stands where GCC takes GCC_OPTIMIZE.
const FLAGS: [&str; 4] = ["-std=c++20", OPTIMIZE, "-fPIC", "-DNDEBUG"];
const OPTIMIZE: &str = "-O2";

// GCC's -O2 costs the core's build 40 % more CPU than -O1, for passes
// most of which do nothing for this code; these few -O2 passes carry its
// speed. With calls to the core's own functions bound locally (nothing
// interposes them: the core is linked into the macro's library) and a
// lower limit on inlining functions declared inline, a derive call runs
// within about 3 % of -O2.
const GCC_OPTIMIZE: [&str; 11] = [
    "-O1",
    "-finline-small-functions",
    "-finline-functions",
    "-fpartial-inlining",
    "-fstrict-aliasing",
    "-foptimize-sibling-calls",
    "-foptimize-strlen",
    "-fipa-sra",
    "-fipa-cp",
    "-fno-semantic-interposition",
    "--param=max-inline-insns-single=40",
];

fn main() {
    let root = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    for line in [
        "rerun-if-changed=bridge/build.rs",
        "rerun-if-changed=bridge/tokens.rs",
        "rerun-if-changed=bridge/unit-costs.txt",
        "rerun-if-changed=lang",
        "rerun-if-changed=src",
        "rerun-if-env-changed=CXX",
        "rerun-if-env-changed=AR",
        "rerun-if-env-changed=QUENZEL_UNITS",
    ] {
        println!("cargo:{line}");
    }

    let tokens = TokensCrate::start(&root, &out);
    let compiler = Compiler::from_env();
    // The compiler's check runs beside the units: it only decides which
    // error a failed build reports.
    let check = compiler.start_check(&out);

    // Relative paths with forward slashes, sorted as CMake sorts its glob,
    // whose one-unit build checks the combination.
    let mut sources = Vec::new();
    collect_sources(&root, "lang", &mut sources);
    collect_sources(&root, "src", &mut sources);
    sort_strings(&mut sources);

    // Objects of another compiler or other flags are not reused.
    let obj_dir = out.join("obj");
    let stamp = format!("{} {}\n{}\n{}\n", compiler.program, compiler.args.join(" "), compiler.flags.join(" "), compiler.version);
    let stamp_path = out.join("compiler-stamp");
    if fs::read_to_string(&stamp_path).ok().as_deref() != Some(stamp.as_str()) {
        let _ = fs::remove_dir_all(&obj_dir);
        write_file(&stamp_path, &stamp);
    }
    if let Err(e) = fs::create_dir_all(&obj_dir) {
        fail(&format!("cannot create {}: {e}", obj_dir.display()));
    }

    let units = combine(&root, &sources, &out.join("units"), unit_count(sources.len()));
    let mut objects = Vec::new();
    for unit in &units {
        objects.push(obj_dir.join(unit.file_name().unwrap()).with_extension("o"));
    }
    let compiled = compile_all(&compiler, &root, &units, &objects);
    let (libcxx, runtime) = check.finish(&compiler);
    if let Err(report) = compiled {
        fail(&report);
    }

    let lib = out.join("libquenzel_core.a");
    let _ = fs::remove_file(&lib);
    let ar = match env::var("AR") {
        Ok(ar) if !ar.trim().is_empty() => ar,
        _ => "ar".to_string(),
    };
    let mut archive = Command::new(&ar);
    archive.arg("crs").arg(&lib);
    for obj in &objects {
        archive.arg(obj);
    }
    match archive.output() {
        Ok(o) if o.status.success() => {}
        Ok(o) => fail(&format!("`{ar}` failed to archive the C++ core:\n{}", String::from_utf8_lossy(&o.stderr))),
        Err(e) => fail(&format!("cannot run `{ar}` to archive the C++ core: {e}")),
    }

    tokens.finish(&root, &out);
    println!("cargo:rustc-link-search=native={}", out.display());
    println!("cargo:rustc-link-lib=static=quenzel_core");
    // The C++ runtime the compiler builds against, e.g. libc++ with
    // `CXXFLAGS=-stdlib=libc++` or by default on macOS.
    if libcxx {
        println!("cargo:rustc-link-lib=dylib=c++");
    } else {
        // The core uses only the language runtime (new and delete,
        // exceptions, guards), which GCC also ships as a static archive.
        // Linked in, it spares the compiler loading all of libstdc++ on
        // every build (about a millisecond); whatever else the core might
        // take from libstdc++ still comes from the shared library, which the
        // linker (`--as-needed`) then records only if something does. The
        // archive is copied beside the core's, so that no directory of the
        // compiler's joins the search path of the whole link.
        if let Some(archive) = runtime {
            if fs::copy(&archive, out.join("libquenzel_cxxrt.a")).is_ok() {
                println!("cargo:rustc-link-lib=static=quenzel_cxxrt");
            }
        }
        println!("cargo:rustc-link-lib=dylib=stdc++");
    }
}

// The bridge's token work (bridge/tokens.rs) as a crate of its own, compiled
// optimized: cargo builds the derive crate at the user's opt-level, mostly 0,
// where these per-token loops and the compiler interface's generic code cost
// the user's build more than the C++ core does. It is compiled with the
// flags the derive crate gets, beside the C++ units. Should that fail, the
// derive crate includes the same file as a module and builds it itself.
struct TokensCrate {
    child: Option<Child>,
    dir: PathBuf,
}

impl TokensCrate {
    fn start(root: &Path, out: &Path) -> Self {
        let dir = out.join("tokens");
        let mut command = Command::new(env::var_os("RUSTC").unwrap_or_else(|| "rustc".into()));
        command.args(["--crate-name", "quenzel_derive_tokens", "--crate-type", "rlib", "--edition", "2021"]);
        command.args(["-C", "opt-level=3", "-C", "codegen-units=1", "--cap-lints", "allow"]);
        // Its symbols are told apart from another version's copy by the version.
        command.arg("-C").arg(format!("metadata=quenzel-derive-{}", env::var("CARGO_PKG_VERSION").unwrap_or_default()));
        command.arg("--out-dir");
        command.arg(&dir).arg(root.join("bridge").join("tokens.rs"));
        if let Ok(flags) = env::var("CARGO_ENCODED_RUSTFLAGS") {
            for flag in flags.split('\x1f') {
                if !flag.is_empty() {
                    command.arg(flag);
                }
            }
        }
        command.stdin(Stdio::null()).stdout(Stdio::null()).stderr(Stdio::null());
        let child = match fs::create_dir_all(&dir) {
            Ok(()) => command.spawn().ok(),
            Err(_) => None,
        };
        TokensCrate { child, dir }
    }

    // Writes the module the derive crate includes: the crate, or the file.
    fn finish(self, root: &Path, out: &Path) {
        let built = match self.child {
            Some(mut child) => matches!(child.wait(), Ok(status) if status.success()),
            None => false,
        };
        let module = if built && self.dir.join("libquenzel_derive_tokens.rlib").is_file() {
            println!("cargo:rustc-link-search=crate={}", self.dir.display());
            "extern crate quenzel_derive_tokens;\npub use self::quenzel_derive_tokens::*;\n".to_string()
        } else {
            format!("include!({:?});\n", root.join("bridge").join("tokens.rs"))
        };
        write_file(&out.join("tokens.rs"), &module);
    }
}

fn fail(message: &str) -> ! {
    eprintln!("error: {message}");
    std::process::exit(1);
}

fn write_file(path: &Path, text: &str) {
    if let Err(e) = fs::write(path, text) {
        fail(&format!("cannot write {}: {e}", path.display()));
    }
}

// Insertion sort: the lists are short, and it spares this script the
// standard sort's instantiations.
fn sort_strings(list: &mut [String]) {
    for i in 1..list.len() {
        let mut j = i;
        while j > 0 && list[j - 1] > list[j] {
            list.swap(j - 1, j);
            j -= 1;
        }
    }
}

struct Compiler {
    program: String,
    args: Vec<String>,  // from CXX, e.g. `ccache g++`
    flags: Vec<String>, // FLAGS, then CXXFLAGS
    version: String,    // the first line of its --version
}

// The compiler's check, running.
struct Check {
    syntax: Child,
    defines: Option<Child>,
    defines_path: PathBuf,
    runtime: Option<Child>,
}

impl Check {
    // Ends the build with one clear error if the compiler cannot build the
    // core; else tells whether its standard library is libc++, and where
    // the static language runtime is that links into a shared object.
    fn finish(self, compiler: &Compiler) -> (bool, Option<PathBuf>) {
        let Check { syntax, defines, defines_path, runtime } = self;
        let version = &compiler.version;
        match syntax.wait_with_output() {
            Ok(o) if o.status.success() => {}
            Ok(o) => {
                let stderr = String::from_utf8_lossy(&o.stderr);
                let mut said = String::new();
                for line in stderr.lines().take(4) {
                    if !said.is_empty() {
                        said.push('\n');
                    }
                    said.push_str(line);
                }
                fail(&format!(
                    "{NEEDS}; `{}` ({version}) with flags `{}` is not one. Install one or set CXX.\n{said}",
                    compiler.program,
                    compiler.flags.join(" "),
                ))
            }
            Err(e) => compiler.cannot_run(&e),
        }
        // libc++ defines _LIBCPP_VERSION in every header.
        let libcxx = match defines.map(Child::wait_with_output) {
            Some(Ok(o)) if o.status.success() => match fs::read_to_string(&defines_path) {
                Ok(d) => d.contains("#define _LIBCPP_VERSION"),
                Err(_) => false,
            },
            _ => false,
        };
        let linked = match runtime.map(|mut child| child.wait()) {
            Some(Ok(status)) => status.success(),
            _ => false,
        };
        let runtime = if linked && !libcxx { compiler.library_file("libsupc++.a") } else { None };
        (libcxx, runtime)
    }
}

impl Compiler {
    fn from_env() -> Self {
        let cxx = match env::var("CXX") {
            Ok(cxx) if !cxx.trim().is_empty() => cxx,
            _ => "c++".to_string(),
        };
        let mut words = cxx.split_whitespace();
        let program = words.next().unwrap().to_string();
        let mut args = Vec::new();
        for word in words {
            args.push(word.to_string());
        }
        // The flags below are GCC's and Clang's; MSVC's `cl` and `clang-cl`
        // take others.
        let stem = match Path::new(&program).file_stem().and_then(|s| s.to_str()) {
            Some(stem) => stem.to_ascii_lowercase(),
            None => String::new(),
        };
        let msvc_target = env::var("CARGO_CFG_TARGET_ENV").as_deref() == Ok("msvc");
        if stem == "cl" || stem == "clang-cl" || msvc_target {
            let what = if msvc_target { "an MSVC target".to_string() } else { format!("`{program}`") };
            fail(&format!(
                "{NEEDS}, one that takes GCC-style flags; {what} takes MSVC-style ones. \
                 Use a GNU target (e.g. x86_64-pc-windows-gnu) and set CXX to g++ or clang++."
            ));
        }
        let mut version_cmd = Command::new(&program);
        let about = match version_cmd.args(&args).arg("--version").output() {
            Ok(o) => String::from_utf8_lossy(&o.stdout).into_owned(),
            Err(e) => cannot_run(&program, &e),
        };
        let version = about.lines().next().unwrap_or("").trim().to_string();
        // GCC names its copyright holder; Clang, and compilers built on it,
        // do not.
        let gcc = about.contains("Free Software Foundation");
        // The first of these that is set, as the cc crate reads them.
        let target = env::var("TARGET").unwrap_or_default();
        let mut flags = Vec::new();
        for flag in FLAGS {
            if flag == OPTIMIZE && gcc {
                for opt in GCC_OPTIMIZE {
                    flags.push(opt.to_string());
                }
            } else {
                flags.push(flag.to_string());
            }
        }
        let mut found = false;
        for var in [format!("CXXFLAGS_{target}"), format!("CXXFLAGS_{}", target.replace('-', "_")), "CXXFLAGS".into()] {
            println!("cargo:rerun-if-env-changed={var}");
            if let (false, Ok(extra)) = (found, env::var(&var)) {
                found = true;
                for flag in extra.split_whitespace() {
                    flags.push(flag.to_string());
                }
            }
        }
        Compiler { program, args, flags, version }
    }

    // The path of one of the compiler's own library files, if it has that
    // file (else the compiler prints the name back).
    fn library_file(&self, file: &str) -> Option<PathBuf> {
        let o = self.command().arg(format!("-print-file-name={file}")).output().ok()?;
        let path = PathBuf::from(String::from_utf8_lossy(&o.stdout).trim());
        if o.status.success() && path.is_absolute() && path.is_file() {
            Some(path)
        } else {
            None
        }
    }

    fn command(&self) -> Command {
        let mut cmd = Command::new(&self.program);
        cmd.args(&self.args).args(&self.flags);
        cmd
    }

    fn cannot_run(&self, e: &std::io::Error) -> ! {
        cannot_run(&self.program, e)
    }

    // One tiny probe compile; anything short of C++20 support is one clear
    // error.
    fn start_check(&self, out: &Path) -> Check {
        let probe = out.join("cxx20-probe.cpp");
        write_file(
            &probe,
            "#if defined(__clang__)\n#if __clang_major__ < 14\n#error too old\n#endif\n\
             #elif defined(__GNUC__) && __GNUC__ < 11\n#error too old\n#endif\n\
             #include <concepts>\n#include <span>\n#include <compare>\n\
             template <std::integral T> constexpr auto cmp(T a, T b) { return a <=> b; }\n\
             static_assert(cmp(1, 2) < 0);\nint main() {}\n",
        );
        let mut syntax = self.command();
        syntax.arg("-fsyntax-only").arg(&probe).stdout(Stdio::null()).stderr(Stdio::piped());
        let syntax = match syntax.spawn() {
            Ok(child) => child,
            Err(e) => self.cannot_run(&e),
        };
        let defines_path = out.join("cxx20-probe.defines");
        let mut defines = self.command();
        defines.args(["-x", "c++", "-E", "-dM", "-o"]).arg(&defines_path).arg(&probe);
        let defines = defines.stdout(Stdio::null()).stderr(Stdio::null()).spawn().ok();
        // Whether the static language runtime links into a shared object
        // (it must have been built position-independent): a throw, a catch,
        // new and a thread-local with a destructor pull in what the core
        // uses of it.
        let runtime_probe = out.join("runtime-probe.cpp");
        write_file(
            &runtime_probe,
            "struct E { int n; };\nstruct D { int* p = new int(1); ~D() { delete p; } };\n\
             int probe(int n) {\n  static thread_local D d;\n  try { if (n) throw E{n}; } \
             catch (const E& e) { return e.n; }\n  return *d.p;\n}\n",
        );
        let mut runtime = self.command();
        runtime.args(["-shared", "-fPIC", "-o"]).arg(out.join("runtime-probe.so")).arg(&runtime_probe);
        runtime.args(["-Wl,-Bstatic", "-lsupc++", "-Wl,-Bdynamic"]);
        let runtime = runtime.stdout(Stdio::null()).stderr(Stdio::null()).spawn().ok();
        Check { syntax, defines, defines_path, runtime }
    }
}

fn cannot_run(program: &str, e: &std::io::Error) -> ! {
    fail(&format!("{NEEDS}; `{program}` cannot be run ({e}). Install one or set CXX."))
}

fn collect_sources(root: &Path, dir: &str, out: &mut Vec<String>) {
    let entries = match fs::read_dir(root.join(dir)) {
        Ok(entries) => entries,
        Err(_) => return,
    };
    for entry in entries.flatten() {
        let name = match entry.file_name().into_string() {
            Ok(name) => name,
            Err(_) => continue,
        };
        let rel = format!("{dir}/{name}");
        if entry.path().is_dir() {
            collect_sources(root, &rel, out);
        } else if name.ends_with(".cpp") && !name.ends_with("_test.cpp") {
            out.push(rel);
        }
    }
}

// Cargo's -j for this build, else the machine's parallelism.
fn job_slots() -> usize {
    if let Some(n) = env::var("NUM_JOBS").ok().and_then(|n| n.parse::<usize>().ok()) {
        return n.max(1);
    }
    match std::thread::available_parallelism() {
        Ok(n) => n.get(),
        Err(_) => 1,
    }
}

// One unit per job slot, but no more than eight and no fewer than three
// sources to a unit: each unit parses the headers again and emits its own
// copies of their inline code (about 0.25 s of CPU). Past eight, one more
// unit saves about a tenth of a second for that CPU, which the rest of a
// user's build could use (on 15 job slots, 15 units finish the crate's
// build 0.8 s sooner than 8, for 1.3 s more CPU).
// QUENZEL_UNITS overrides (1 compiles the core as one unit, a number as
// large as the source count compiles each alone).
const SOURCES_PER_UNIT: usize = 3;
const MAX_UNITS: usize = 8;

fn unit_count(sources: usize) -> usize {
    let count = match env::var("QUENZEL_UNITS").ok().and_then(|n| n.trim().parse::<usize>().ok()) {
        Some(n) => n,
        None => job_slots().min(MAX_UNITS).min(sources / SOURCES_PER_UNIT),
    };
    count.clamp(1, sources.max(1))
}

// What a source costs to compile beyond its headers, in ms at -O2: as
// measured in bridge/unit-costs.txt (tools/unit_costs.py), else estimated
// from its statements (semicolons), which cost several times more where
// the code works on the syntax tree's nodes. Bytes would mislead: the lexer
// and the Unicode tables are large but cheap.
fn weight(root: &Path, src: &str, measured: &str) -> u64 {
    for line in measured.lines() {
        let mut words = line.split_whitespace();
        if let (Some(path), Some(ms)) = (words.next(), words.next()) {
            if path == src {
                if let Ok(ms) = ms.parse() {
                    return ms;
                }
            }
        }
    }
    let text = fs::read(root.join(src)).unwrap_or_default();
    let mut statements = 0;
    for &b in &text {
        statements += u64::from(b == b';');
    }
    if reaches_tree(root, &root.join(src), &mut Vec::new()) { 300 + statements * 9 } else { statements * 5 / 2 }
}

fn reaches_tree(root: &Path, file: &Path, seen: &mut Vec<PathBuf>) -> bool {
    if file.ends_with("lang/syntax/tree.hpp") {
        return true;
    }
    if seen.iter().any(|f| f == file) {
        return false;
    }
    seen.push(file.to_path_buf());
    let text = fs::read_to_string(file).unwrap_or_default();
    for line in text.lines() {
        if let Some(rest) = line.trim_start().strip_prefix("#include \"") {
            if let Some(inc) = rest.split('"').next() {
                if reaches_tree(root, &root.join(inc), seen) {
                    return true;
                }
            }
        }
    }
    false
}

// Splits the sources into `count` units of about equal weight (heaviest
// source first, each to the lightest unit so far) and writes each unit as a file
// that includes its sources in their sorted order, so that every unit is a
// part of the one-unit build CMake checks. A file is rewritten only when
// its text changes, which keeps its object up to date otherwise. Returns
// the units heaviest first, so that they do not start last.
fn combine(root: &Path, sources: &[String], dir: &Path, count: usize) -> Vec<PathBuf> {
    let measured = fs::read_to_string(root.join("bridge/unit-costs.txt")).unwrap_or_default();
    let mut weights = Vec::new();
    for src in sources {
        weights.push(weight(root, src, &measured));
    }
    let mut loads = vec![0u64; count];
    let mut unit_of = vec![0usize; sources.len()];
    let mut placed = vec![false; sources.len()];
    for _ in 0..sources.len() {
        // The heaviest source not yet placed; the first of equals.
        let mut heaviest = usize::MAX;
        for i in 0..sources.len() {
            if !placed[i] && (heaviest == usize::MAX || weights[i] > weights[heaviest]) {
                heaviest = i;
            }
        }
        let mut lightest = 0;
        for g in 1..count {
            if loads[g] < loads[lightest] {
                lightest = g;
            }
        }
        placed[heaviest] = true;
        unit_of[heaviest] = lightest;
        loads[lightest] += weights[heaviest];
    }
    if let Err(e) = fs::create_dir_all(dir) {
        fail(&format!("cannot create {}: {e}", dir.display()));
    }
    let mut units = Vec::new();
    for n in 0..count {
        let mut text = String::from("// Generated by bridge/build.rs: one combined unit of the C++ core.\n");
        for (i, src) in sources.iter().enumerate() {
            if unit_of[i] == n {
                text.push_str("#include \"");
                text.push_str(src);
                text.push_str("\"\n");
            }
        }
        let unit = dir.join(format!("unit-{n:02}-of-{count:02}.cpp"));
        if fs::read_to_string(&unit).ok().as_deref() != Some(text.as_str()) {
            write_file(&unit, &text);
        }
        units.push(unit);
    }
    // Heaviest first; the first of equals.
    let mut order = Vec::new();
    let mut taken = vec![false; count];
    for _ in 0..count {
        let mut heaviest = usize::MAX;
        for g in 0..count {
            if !taken[g] && (heaviest == usize::MAX || loads[g] > loads[heaviest]) {
                heaviest = g;
            }
        }
        taken[heaviest] = true;
        order.push(units[heaviest].clone());
    }
    order
}

fn modified(path: &Path) -> Option<SystemTime> {
    fs::metadata(path).and_then(|m| m.modified()).ok()
}

// Up to date when the object is newer than every file in its dependency
// list (written by -MMD beside it).
fn up_to_date(obj: &Path) -> bool {
    let (built, deps) = match (modified(obj), fs::read_to_string(obj.with_extension("d"))) {
        (Some(built), Ok(deps)) => (built, deps.replace("\\\n", " ")),
        _ => return false,
    };
    let files = match deps.split_once(": ") {
        Some((_, files)) => files,
        None => return false,
    };
    for file in files.split_whitespace() {
        match modified(Path::new(file)) {
            Some(t) if t <= built => {}
            _ => return false,
        }
    }
    true
}

// A compiler at work: its child, whether it runs on this script's own
// token, the jobserver token it holds if not, and which unit it builds.
struct Job {
    child: Child,
    own: bool,
    token: Option<u8>,
    unit: usize,
}

// Runs the compilers as children, as many at once as cargo has job slots
// (with cargo's jobserver, every compiler beyond the first needs a token),
// and polls them; a compiler's errors go to a log file beside its object,
// which no pipe can fill up. A token is only ever taken when one is free
// now: waiting for one while finished compilers still hold theirs could
// wait forever.
fn compile_all(compiler: &Compiler, root: &Path, units: &[PathBuf], objects: &[PathBuf]) -> Result<(), String> {
    let mut todo = Vec::new();
    for i in 0..units.len() {
        if !up_to_date(&objects[i]) {
            todo.push(i);
        }
    }
    let slots = job_slots().clamp(1, todo.len().max(1));
    let jobserver = Jobserver::from_env();
    let mut running: Vec<Job> = Vec::new();
    let mut failures = String::new();
    let mut next = 0;
    while next < todo.len() || !running.is_empty() {
        while next < todo.len() && running.len() < slots {
            // One compiler runs on this script's own token; each other on
            // one of cargo's, when one is free.
            let mut own = true;
            for job in &running {
                own &= !job.own;
            }
            let token = match (&jobserver, own) {
                (Some(js), false) => match js.try_acquire() {
                    Some(byte) => Some(byte),
                    None => break,
                },
                _ => None,
            };
            let unit = todo[next];
            next += 1;
            match start(compiler, root, &units[unit], &objects[unit]) {
                Ok(child) => running.push(Job { child, own, token, unit }),
                Err(e) => {
                    release(&jobserver, token);
                    failures.push_str(&format!("cannot run `{}` on {}: {e}\n", compiler.program, units[unit].display()));
                }
            }
        }
        let mut finished = false;
        let mut i = 0;
        while i < running.len() {
            let status = match running[i].child.try_wait() {
                Ok(None) => {
                    i += 1;
                    continue;
                }
                Ok(Some(status)) => Ok(status.success()),
                Err(e) => Err(e),
            };
            let job = running.swap_remove(i);
            release(&jobserver, job.token);
            finished = true;
            let src = &units[job.unit];
            match status {
                Ok(true) => {}
                Ok(false) => {
                    let log = fs::read(objects[job.unit].with_extension("log")).unwrap_or_default();
                    failures.push_str(&format!("{}:\n{}\n", src.display(), String::from_utf8_lossy(&log)));
                }
                Err(e) => failures.push_str(&format!("cannot wait for `{}` on {}: {e}\n", compiler.program, src.display())),
            }
        }
        if !finished && !running.is_empty() {
            std::thread::sleep(Duration::from_millis(5));
        }
    }
    if failures.is_empty() {
        Ok(())
    } else {
        Err(format!("the C++ core did not compile:\n{failures}"))
    }
}

fn start(compiler: &Compiler, root: &Path, src: &Path, obj: &Path) -> std::io::Result<Child> {
    let log = fs::File::create(obj.with_extension("log"))?;
    let mut cmd = compiler.command();
    cmd.arg("-I").arg(root).arg("-MMD").arg("-MF").arg(obj.with_extension("d"));
    cmd.arg("-c").arg(src).arg("-o").arg(obj);
    cmd.stdout(Stdio::null()).stderr(log).spawn()
}

fn release(jobserver: &Option<Jobserver>, token: Option<u8>) {
    if let (Some(js), Some(byte)) = (jobserver, token) {
        js.release(byte);
    }
}

// The client side of cargo's jobserver (the make protocol): a token is one
// byte read from its pipe and written back when the job is done. The pipe
// is read through a description of our own that does not block, so a
// token is taken only when one is free; cargo's own stays as it is. Where
// that cannot be had (not Linux), there is no jobserver: the compilers run
// on cargo's job count alone, as on a platform without one.
struct Jobserver {
    read: fs::File,
    write: ManuallyDrop<fs::File>,
}

impl Jobserver {
    fn from_env() -> Option<Self> {
        let flags = env::var("CARGO_MAKEFLAGS").ok()?;
        let mut auth = None;
        for word in flags.split_whitespace() {
            if let Some(a) = word.strip_prefix("--jobserver-auth=").or_else(|| word.strip_prefix("--jobserver-fds=")) {
                auth = Some(a); // the last one counts
            }
        }
        Self::open(auth?)
    }

    #[cfg(unix)]
    fn open(auth: &str) -> Option<Self> {
        use std::os::unix::fs::OpenOptionsExt;
        use std::os::unix::io::FromRawFd;
        // O_NONBLOCK's value on these; elsewhere the compilers go without.
        let linux = cfg!(all(
            target_os = "linux",
            any(
                target_arch = "x86",
                target_arch = "x86_64",
                target_arch = "arm",
                target_arch = "aarch64",
                target_arch = "riscv64",
                target_arch = "powerpc",
                target_arch = "powerpc64",
                target_arch = "s390x",
                target_arch = "loongarch64"
            )
        ));
        if !linux {
            return None;
        }
        const O_NONBLOCK: i32 = 0o4000;
        fn nonblocking(path: &str) -> Option<fs::File> {
            fs::OpenOptions::new().read(true).custom_flags(O_NONBLOCK).open(path).ok()
        }
        if let Some(path) = auth.strip_prefix("fifo:") {
            // Read and write: an open for writing alone would wait for a reader.
            let write = fs::OpenOptions::new().read(true).write(true).open(path).ok()?;
            return Some(Jobserver { read: nonblocking(path)?, write: ManuallyDrop::new(write) });
        }
        let (r, w) = auth.split_once(',')?;
        let (r, w): (i32, i32) = (r.parse().ok()?, w.parse().ok()?);
        // Only descriptors that are pipes are taken, never some other file
        // that happens to have that number.
        for fd in [r, w] {
            let target = fs::read_link(format!("/proc/self/fd/{fd}")).ok()?;
            if !target.to_str()?.starts_with("pipe:") {
                return None;
            }
        }
        // Opening the read end anew gives a description of our own.
        let read = nonblocking(&format!("/proc/self/fd/{r}"))?;
        // SAFETY: `w` is an open pipe descriptor inherited from cargo; it is
        // borrowed, never closed (ManuallyDrop).
        let write = unsafe { fs::File::from_raw_fd(w) };
        Some(Jobserver { read, write: ManuallyDrop::new(write) })
    }

    #[cfg(not(unix))]
    fn open(_: &str) -> Option<Self> {
        None
    }

    // A token if one is free now, else None.
    fn try_acquire(&self) -> Option<u8> {
        let mut byte = [0u8];
        loop {
            match (&self.read).read(&mut byte) {
                Ok(1) => return Some(byte[0]),
                Err(e) if e.kind() == ErrorKind::Interrupted => continue,
                _ => return None,
            }
        }
    }

    fn release(&self, byte: u8) {
        let _ = (&*self.write).write_all(&[byte]);
    }
}
