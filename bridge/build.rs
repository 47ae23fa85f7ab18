//! Compiles the C++ core (every `lang/**/*.cpp` and `src/**/*.cpp` but the
//! `*_test.cpp` files) with the system's C++ compiler into a static library
//! that the bridge links. Needs no CMake: the sources are combined into as
//! many units as there are job slots, three sources at least to a unit (each
//! unit parses the headers once, which costs more than most sources
//! themselves), balanced by the sources' measured costs
//! (bridge/unit-costs.txt); the units are compiled in parallel here, and a
//! unit is recompiled only when a file it includes has changed since its
//! object was built. `CXXFLAGS` (or `CXXFLAGS_<target>`) is appended to the flags
//! below.
//!
//! Written for the `rust-version` of the manifest (1.63: no let-else, no
//! `is_some_and`, no `std::os::fd`).

use std::env;
use std::fs;
use std::io::{ErrorKind, Read, Write};
use std::mem::ManuallyDrop;
use std::path::{Path, PathBuf};
use std::process::{Child, Command, Output, Stdio};
use std::sync::atomic::{AtomicUsize, Ordering};
use std::sync::Mutex;
use std::thread;
use std::time::SystemTime;

const NEEDS: &str = "quenzel-derive needs a C++20 compiler: GCC 11 or newer, or Clang 14 or newer";

// NDEBUG as in the CMake release builds: a failed assert must not abort the
// compiler that loaded us.
const FLAGS: &[&str] = &["-std=c++20", "-O2", "-fPIC", "-DNDEBUG"];

fn main() {
    let root = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").expect("CARGO_MANIFEST_DIR"));
    let out = PathBuf::from(env::var_os("OUT_DIR").expect("OUT_DIR"));
    println!("cargo:rerun-if-changed=bridge/build.rs");
    println!("cargo:rerun-if-changed=bridge/unit-costs.txt");
    println!("cargo:rerun-if-changed=lang");
    println!("cargo:rerun-if-changed=src");
    println!("cargo:rerun-if-env-changed=CXX");
    println!("cargo:rerun-if-env-changed=AR");
    println!("cargo:rerun-if-env-changed=QUENZEL_UNITS");

    let compiler = Compiler::from_env();
    // The compiler's check runs beside the units: it only decides which
    // error a failed build reports.
    let check = compiler.start_check(&out);
    let version = check.version.clone();

    let mut sources = Vec::new();
    for dir in ["lang", "src"] {
        collect_sources(&root.join(dir), &mut sources);
    }
    // As CMake sorts its glob, whose one-unit build checks the combination.
    sources.sort_by_key(|p| p.to_string_lossy().replace('\\', "/"));

    // Objects of another compiler or other flags are not reused.
    let obj_dir = out.join("obj");
    let stamp = format!(
        "{} {}\n{}\n{}\n",
        compiler.program,
        compiler.args.join(" "),
        compiler.flags.join(" "),
        version
    );
    let stamp_path = out.join("compiler-stamp");
    if fs::read_to_string(&stamp_path).ok().as_deref() != Some(stamp.as_str()) {
        let _ = fs::remove_dir_all(&obj_dir);
        fs::write(&stamp_path, &stamp).unwrap_or_else(|e| fail(&format!("cannot write {}: {e}", stamp_path.display())));
    }

    let combined = combine(&root, &sources, &out.join("units"), unit_count(sources.len()));
    let units: Vec<(PathBuf, PathBuf)> = combined
        .iter()
        .map(|unit| (unit.clone(), obj_dir.join(unit.file_name().unwrap()).with_extension("o")))
        .collect();
    let compiled = compile_all(&compiler, &root, &units);
    let probe = check.finish(&compiler);
    if let Err(report) = compiled {
        fail(&report);
    }

    let lib = out.join("libquenzel_core.a");
    let _ = fs::remove_file(&lib);
    let ar = env::var("AR").ok().filter(|s| !s.trim().is_empty()).unwrap_or_else(|| "ar".into());
    let mut archive = Command::new(&ar);
    archive.arg("crs").arg(&lib).args(units.iter().map(|(_, obj)| obj));
    match archive.output() {
        Ok(o) if o.status.success() => {}
        Ok(o) => fail(&format!("`{ar}` failed to archive the C++ core:\n{}", String::from_utf8_lossy(&o.stderr))),
        Err(e) => fail(&format!("cannot run `{ar}` to archive the C++ core: {e}")),
    }

    println!("cargo:rustc-link-search=native={}", out.display());
    println!("cargo:rustc-link-lib=static=quenzel_core");
    // The C++ runtime the compiler builds against, e.g. libc++ with
    // `CXXFLAGS=-stdlib=libc++` or by default on macOS.
    let runtime = if probe.libcxx { "c++" } else { "stdc++" };
    println!("cargo:rustc-link-lib=dylib={runtime}");
}

fn fail(message: &str) -> ! {
    eprintln!("error: {message}");
    std::process::exit(1);
}

struct Compiler {
    program: String,
    args: Vec<String>,  // from CXX, e.g. `ccache g++`
    flags: Vec<String>, // FLAGS, then CXXFLAGS
}

struct Probe {
    libcxx: bool,
}

// The compiler's check, running.
struct Check {
    version: String,
    syntax: Child,
    defines: Option<Child>,
    defines_path: PathBuf,
}

impl Check {
    // Ends the build with one clear error if the compiler cannot build the core.
    fn finish(self, compiler: &Compiler) -> Probe {
        let Check { version, syntax, defines, defines_path } = self;
        match syntax.wait_with_output() {
            Ok(o) if o.status.success() => {}
            Ok(o) => {
                let stderr = String::from_utf8_lossy(&o.stderr);
                let said: Vec<&str> = stderr.lines().take(4).collect();
                fail(&format!(
                    "{NEEDS}; `{}` ({version}) with flags `{}` is not one. Install one or set CXX.\n{}",
                    compiler.program,
                    compiler.flags.join(" "),
                    said.join("\n")
                ))
            }
            Err(e) => fail(&format!("{NEEDS}; `{}` cannot be run ({e}). Install one or set CXX.", compiler.program)),
        }
        let libcxx = defines.map_or(false, |child| {
            child.wait_with_output().map_or(false, |o| o.status.success())
                && fs::read_to_string(&defines_path).map_or(false, |d| d.contains("#define _LIBCPP_VERSION"))
        });
        Probe { libcxx }
    }
}

impl Compiler {
    fn from_env() -> Self {
        let cxx = env::var("CXX").ok().filter(|s| !s.trim().is_empty()).unwrap_or_else(|| "c++".into());
        let mut words = cxx.split_whitespace().map(String::from);
        let program = words.next().unwrap();
        let args: Vec<String> = words.collect();
        // The flags below are GCC's and Clang's; MSVC's `cl` and `clang-cl`
        // take others.
        let stem = Path::new(&program).file_stem().and_then(|s| s.to_str()).unwrap_or("").to_ascii_lowercase();
        let msvc_target = env::var("CARGO_CFG_TARGET_ENV").as_deref() == Ok("msvc");
        if stem == "cl" || stem == "clang-cl" || msvc_target {
            let what = if msvc_target { "an MSVC target".to_string() } else { format!("`{program}`") };
            fail(&format!(
                "{NEEDS}, one that takes GCC-style flags; {what} takes MSVC-style ones. \
                 Use a GNU target (e.g. x86_64-pc-windows-gnu) and set CXX to g++ or clang++."
            ));
        }
        // The first of these that is set, as the cc crate reads them.
        let target = env::var("TARGET").unwrap_or_default();
        let vars = [format!("CXXFLAGS_{target}"), format!("CXXFLAGS_{}", target.replace('-', "_")), "CXXFLAGS".into()];
        for var in &vars {
            println!("cargo:rerun-if-env-changed={var}");
        }
        let extra = vars.iter().find_map(|var| env::var(var).ok()).unwrap_or_default();
        let mut flags: Vec<String> = FLAGS.iter().map(|f| f.to_string()).collect();
        flags.extend(extra.split_whitespace().map(String::from));
        Compiler { program, args, flags }
    }

    fn command(&self) -> Command {
        let mut cmd = Command::new(&self.program);
        cmd.args(&self.args);
        cmd
    }

    // One tiny probe compile; anything short of C++20 support is one clear
    // error. Returns the compiler's version line and its standard library.
    fn start_check(&self, out: &Path) -> Check {
        let version = match self.command().arg("--version").output() {
            Ok(o) => String::from_utf8_lossy(&o.stdout).lines().next().unwrap_or("").trim().to_string(),
            Err(e) => fail(&format!("{NEEDS}; `{}` cannot be run ({e}). Install one or set CXX.", self.program)),
        };
        let probe = out.join("cxx20-probe.cpp");
        fs::write(
            &probe,
            "#if defined(__clang__)\n#if __clang_major__ < 14\n#error too old\n#endif\n\
             #elif defined(__GNUC__) && __GNUC__ < 11\n#error too old\n#endif\n\
             #include <concepts>\n#include <span>\n#include <compare>\n\
             template <std::integral T> constexpr auto cmp(T a, T b) { return a <=> b; }\n\
             static_assert(cmp(1, 2) < 0);\nint main() {}\n",
        )
        .unwrap_or_else(|e| fail(&format!("cannot write {}: {e}", probe.display())));
        let run = |cmd: &mut Command| cmd.stdout(Stdio::null()).stderr(Stdio::piped()).spawn();
        let syntax = run(self.command().args(&self.flags).arg("-fsyntax-only").arg(&probe)).unwrap_or_else(|e| {
            fail(&format!("{NEEDS}; `{}` cannot be run ({e}). Install one or set CXX.", self.program))
        });
        // libc++ defines _LIBCPP_VERSION in every header.
        let defines_path = out.join("cxx20-probe.defines");
        let defines =
            run(self.command().args(&self.flags).args(["-x", "c++", "-E", "-dM", "-o"]).arg(&defines_path).arg(&probe))
                .ok();
        Check { version, syntax, defines, defines_path }
    }
}

fn collect_sources(dir: &Path, out: &mut Vec<PathBuf>) {
    let entries = match fs::read_dir(dir) {
        Ok(entries) => entries,
        Err(_) => return,
    };
    for entry in entries.flatten() {
        let path = entry.path();
        if path.is_dir() {
            collect_sources(&path, out);
        } else if let Some(name) = path.file_name().and_then(|n| n.to_str()) {
            if name.ends_with(".cpp") && !name.ends_with("_test.cpp") {
                out.push(path);
            }
        }
    }
}

// Cargo's -j for this build, else the machine's parallelism.
fn job_slots() -> usize {
    env::var("NUM_JOBS")
        .ok()
        .and_then(|n| n.parse::<usize>().ok())
        .or_else(|| thread::available_parallelism().ok().map(|n| n.get()))
        .unwrap_or(1)
        .max(1)
}

// One unit per job slot, but no fewer than three sources to a unit: each
// unit parses the headers again (about 0.6 s of CPU), which one more
// parallel unit repays in wall time down to about that size (on 15 job
// slots, 15 units build the core in 20 % less time than 10, for 11 % more
// CPU).
// QUENZEL_UNITS overrides (1 compiles the core as one unit, a number as
// large as the source count compiles each alone).
const SOURCES_PER_UNIT: usize = 3;

fn unit_count(sources: usize) -> usize {
    let wanted = env::var("QUENZEL_UNITS").ok().and_then(|n| n.trim().parse::<usize>().ok());
    wanted.unwrap_or_else(|| job_slots().min(sources / SOURCES_PER_UNIT)).clamp(1, sources.max(1))
}

// What a source costs to compile beyond its headers, in ms at -O2: as
// measured in bridge/unit-costs.txt (tools/unit_costs.py), else estimated
// from its statements (semicolons), which cost several times more where
// the code works on the syntax tree's nodes. Bytes would mislead: the lexer
// and the Unicode tables are large but cheap.
fn weight(root: &Path, src: &Path, measured: &[(String, u64)]) -> u64 {
    let rel = src.strip_prefix(root).unwrap_or(src).to_string_lossy().replace('\\', "/");
    if let Some((_, ms)) = measured.iter().find(|(path, _)| *path == rel) {
        return *ms;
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
        text.lines()
            .filter_map(|l| l.trim_start().strip_prefix("#include \"")?.split('"').next())
            .any(|inc| reaches_tree(root, &root.join(inc), seen))
    }
    let statements = fs::read(src).map(|text| text.iter().filter(|&&b| b == b';').count() as u64).unwrap_or(0);
    if reaches_tree(root, src, &mut Vec::new()) { 300 + statements * 9 } else { statements * 5 / 2 }
}

fn measured_costs(root: &Path) -> Vec<(String, u64)> {
    let text = fs::read_to_string(root.join("bridge/unit-costs.txt")).unwrap_or_default();
    text.lines()
        .filter(|l| !l.starts_with('#'))
        .filter_map(|l| {
            let mut words = l.split_whitespace();
            Some((words.next()?.to_string(), words.next()?.parse().ok()?))
        })
        .collect()
}

// Splits the sources into `count` units of about equal weight (heaviest
// source first, each to the lightest unit so far) and writes each unit as a file
// that includes its sources in their sorted order, so that every unit is a
// part of the one-unit build CMake checks. A file is rewritten only when
// its text changes, which keeps its object up to date otherwise.
fn combine(root: &Path, sources: &[PathBuf], dir: &Path, count: usize) -> Vec<PathBuf> {
    let measured = measured_costs(root);
    let weights: Vec<u64> = sources.iter().map(|src| weight(root, src, &measured)).collect();
    let mut heaviest: Vec<usize> = (0..sources.len()).collect();
    heaviest.sort_by_key(|&i| std::cmp::Reverse(weights[i]));
    let mut groups: Vec<(u64, Vec<usize>)> = vec![(0, Vec::new()); count];
    for i in heaviest {
        let lightest = (0..count).min_by_key(|&g| (groups[g].0, g)).unwrap();
        groups[lightest].0 += weights[i];
        groups[lightest].1.push(i);
    }
    fs::create_dir_all(dir).unwrap_or_else(|e| fail(&format!("cannot create {}: {e}", dir.display())));
    let mut units = Vec::new();
    for (n, (weight, mut members)) in groups.into_iter().enumerate() {
        members.sort();
        let mut text = String::from("// Generated by bridge/build.rs: one combined unit of the C++ core.\n");
        for i in members {
            let rel = sources[i].strip_prefix(root).unwrap();
            text.push_str(&format!("#include \"{}\"\n", rel.to_string_lossy().replace('\\', "/")));
        }
        let unit = dir.join(format!("unit-{n:02}-of-{count:02}.cpp"));
        if fs::read_to_string(&unit).ok().as_deref() != Some(text.as_str()) {
            fs::write(&unit, &text).unwrap_or_else(|e| fail(&format!("cannot write {}: {e}", unit.display())));
        }
        units.push((weight, unit));
    }
    units.sort_by_key(|(weight, _)| std::cmp::Reverse(*weight));
    units.into_iter().map(|(_, unit)| unit).collect()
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
    match deps.split_once(": ") {
        Some((_, files)) => files
            .split_whitespace()
            .all(|file| modified(Path::new(file)).map_or(false, |t| t <= built)),
        None => false,
    }
}

fn compile_all(compiler: &Compiler, root: &Path, units: &[(PathBuf, PathBuf)]) -> Result<(), String> {
    let todo: Vec<&(PathBuf, PathBuf)> = units.iter().filter(|(_, obj)| !up_to_date(obj)).collect();
    // In the order given: the heaviest units first, so they do not start last.
    // With cargo's jobserver, every compiler beyond the first needs a token.
    let jobs = job_slots().clamp(1, todo.len().max(1));
    let jobserver = Jobserver::from_env();
    let next = AtomicUsize::new(0);
    let failures: Mutex<Vec<String>> = Mutex::new(Vec::new());
    thread::scope(|scope| {
        for worker in 0..jobs {
            let (todo, next, failures, jobserver) = (&todo, &next, &failures, &jobserver);
            scope.spawn(move || loop {
                // The first worker runs on the token this build script holds.
                let token = if worker == 0 { None } else { jobserver.as_ref().map(Jobserver::acquire) };
                let i = next.fetch_add(1, Ordering::Relaxed);
                let done = match todo.get(i) {
                    Some((src, obj)) => {
                        if let Err(report) = compile(compiler, root, src, obj) {
                            failures.lock().unwrap().push(report);
                        }
                        false
                    }
                    None => true,
                };
                if let (Some(js), Some(byte)) = (jobserver.as_ref(), token.flatten()) {
                    js.release(byte);
                }
                if done {
                    break;
                }
            });
        }
    });
    let failures = failures.into_inner().unwrap();
    if failures.is_empty() {
        Ok(())
    } else {
        Err(format!("the C++ core did not compile:\n{}", failures.join("\n")))
    }
}

// The client side of cargo's jobserver (the make protocol): a token is one
// byte read from its pipe and written back when the job is done.
struct Jobserver {
    read: ManuallyDrop<fs::File>,
    write: ManuallyDrop<fs::File>,
}

impl Jobserver {
    fn from_env() -> Option<Self> {
        let flags = env::var("CARGO_MAKEFLAGS").ok()?;
        let auth = flags.split_whitespace().rev().find_map(|w| {
            w.strip_prefix("--jobserver-auth=").or_else(|| w.strip_prefix("--jobserver-fds="))
        })?;
        if let Some(path) = auth.strip_prefix("fifo:") {
            let fifo = fs::OpenOptions::new().read(true).write(true).open(path).ok()?;
            return Some(Jobserver { read: ManuallyDrop::new(fifo.try_clone().ok()?), write: ManuallyDrop::new(fifo) });
        }
        Self::from_fds(auth)
    }

    #[cfg(unix)]
    fn from_fds(auth: &str) -> Option<Self> {
        use std::os::unix::io::FromRawFd;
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
        // SAFETY: both are open pipe descriptors inherited from cargo; they
        // are borrowed, never closed (ManuallyDrop).
        unsafe {
            Some(Jobserver {
                read: ManuallyDrop::new(fs::File::from_raw_fd(r)),
                write: ManuallyDrop::new(fs::File::from_raw_fd(w)),
            })
        }
    }

    #[cfg(not(unix))]
    fn from_fds(_: &str) -> Option<Self> {
        None
    }

    // Blocks until a token is free; None when the jobserver fails, and the
    // job then runs without one.
    fn acquire(&self) -> Option<u8> {
        let mut byte = [0u8];
        loop {
            match (&*self.read).read(&mut byte) {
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

fn compile(compiler: &Compiler, root: &Path, src: &Path, obj: &Path) -> Result<(), String> {
    fs::create_dir_all(obj.parent().unwrap()).map_err(|e| format!("cannot create {}: {e}", obj.display()))?;
    let mut cmd = compiler.command();
    cmd.args(&compiler.flags)
        .arg("-I")
        .arg(root)
        .arg("-MMD")
        .arg("-MF")
        .arg(obj.with_extension("d"))
        .arg("-c")
        .arg(src)
        .arg("-o")
        .arg(obj);
    match cmd.output() {
        Ok(o) if o.status.success() => Ok(()),
        Ok(Output { stderr, .. }) => Err(format!("{}:\n{}", src.display(), String::from_utf8_lossy(&stderr))),
        Err(e) => Err(format!("cannot run `{}` on {}: {e}", compiler.program, src.display())),
    }
}
