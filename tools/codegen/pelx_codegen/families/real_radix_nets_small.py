"""Networks of the real batch radix codelets of radices 1, 2 and 4 (see
real_radix_nets for the builders' form)."""

NETWORKS = {}
