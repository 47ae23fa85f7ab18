struct Inv(($ u8), pub ($ Vec<($ T)>));
