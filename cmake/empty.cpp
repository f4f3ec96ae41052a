// Placeholder unit: lets a source folder without code still form a library.
