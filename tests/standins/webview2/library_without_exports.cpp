// A library that loads and exports nothing (the C runtime gives its entry
// point): a runtime library that lacks the runtime's entry.
