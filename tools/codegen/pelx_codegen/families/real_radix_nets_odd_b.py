"""Networks of the real batch radix codelets of radices 11, 12, 13, 14 and 15 (see
real_radix_nets for the builders' form)."""

NETWORKS = {}
