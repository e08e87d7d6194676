"""pelx straight-line kernel generator: netlists, checks, constants, C++ emission."""
