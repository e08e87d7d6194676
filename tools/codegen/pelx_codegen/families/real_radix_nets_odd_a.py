"""Networks of the real batch radix codelets of radices 3, 5, 6, 7, 9 and 10 (see
real_radix_nets for the builders' form)."""

NETWORKS = {}
