"""Networks of the real batch radix codelets of radices 8, 16 and 32 (see
real_radix_nets for the builders' form)."""

NETWORKS = {}
