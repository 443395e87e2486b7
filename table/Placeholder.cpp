// Placeholder so the library has a source until its subsystem lands.
