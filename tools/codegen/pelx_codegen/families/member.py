"""A member of a codelet family: its name (without the precision letter),
kind, length, the directions it serves, scaling and the builder of its
network for an evaluation form. `dft` is False only for the probes of the
generator's own tests, which compute no DFT. `headers` are the headers the
family's source includes; `entries`, when given, returns further C++ lines
of the member (entry points that wrap its network in a frame). `lanes`
marks a member whose network runs over the level's vectors, one transform
per lane (the real batch radix codelets): it is emitted as a template over
V<T, W> on arrays of vectors into a header, which a C++ frame includes.
`forms` maps each level to the evaluation form of its network (default:
netlist.forms_of_levels())."""

from ..netlist import forms_of_levels


class Member:
    def __init__(
        self, name, kind, n, directions, scaled, build, dft=True, headers=None, entries=None, lanes=False, forms=None
    ):
        self.name, self.kind, self.n = name, kind, n
        self.directions, self.scaled, self.build = directions, scaled, build
        self.dft = dft
        self.headers = headers or ("src/codelets/framework/framework_codelets.h",)
        self.entries = entries or (lambda: [])
        self.lanes = lanes
        self.forms = forms or forms_of_levels()
