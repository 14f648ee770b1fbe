// The UML 1.x models of the shared collection, read in place, with their reports.
