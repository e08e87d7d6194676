"""A member of a codelet family: its name (without the precision letter),
kind, length, the directions it serves, scaling and the builder of its
network for an evaluation form. `dft` is False only for the probes of the
generator's own tests, which compute no DFT."""


class Member:
    def __init__(self, name, kind, n, directions, scaled, build, dft=True):
        self.name, self.kind, self.n = name, kind, n
        self.directions, self.scaled, self.build = directions, scaled, build
        self.dft = dft
