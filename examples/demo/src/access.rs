//! The accessor derives: `Deref`, `DerefMut`, `IsVariant`, `Unwrap` and
//! `TryUnwrap`.

use quenzel::{Deref, DerefMut, IsVariant, TryUnwrap, Unwrap};

/// Dereferences to its list, and through it to a slice.
#[derive(Deref, DerefMut)]
struct Playlist {
    #[deref]
    #[deref_mut]
    songs: Vec<&'static str>,
    name: &'static str,
}

/// Dereferences to `str`, through the `String`.
#[derive(Deref)]
#[deref(forward)]
struct Title(String);

#[derive(IsVariant, Unwrap, TryUnwrap, Debug)]
#[unwrap(ref)]
#[try_unwrap(ref)]
enum Command {
    Move(i32, i32),
    Say(String),
    Quit,
}

pub fn show() {
    let mut list = Playlist { songs: vec!["b", "a"], name: "mix" };
    list.push("c");
    list.sort();
    println!("Deref/DerefMut: {} sorted through the list: {:?}", list.name, &*list);

    let title = Title("the accessor derives".to_owned());
    println!("Deref(forward) to str: {:?} starts with \"the\": {}", &*title, title.starts_with("the"));

    let commands = [Command::Move(1, -2), Command::Say("hi".to_owned()), Command::Quit];
    for c in &commands {
        println!("IsVariant on {c:?}: is_move {}, is_say {}, is_quit {}", c.is_move(), c.is_say(), c.is_quit());
    }
    println!("Unwrap: Move(1, -2).unwrap_move() = {:?}", Command::Move(1, -2).unwrap_move());
    println!("Unwrap: Say.unwrap_say_ref() = {:?}", commands[1].unwrap_say_ref());
    // The panic names the method and the variant found, at the caller's line.
    let hook = std::panic::take_hook();
    std::panic::set_hook(Box::new(|info| println!("Unwrap on the wrong variant: {info}")));
    let _ = std::panic::catch_unwind(|| Command::Quit.unwrap_say());
    std::panic::set_hook(hook);
    match commands[2].try_unwrap_move_ref() {
        Ok(pos) => println!("TryUnwrap: {pos:?}"),
        Err(e) => println!("TryUnwrap: {e} (value given back: {:?})", e.input),
    }
}
