// Tables of the power-of-two engine (one copy per level): the static
// quarter-wave sine tables of 1024 points and the builder of larger ones,
// the bit-reversal table and the swap-pair lists of the in-cache and
// out-of-cache engines, the twiddle tables laid out by the level's stage
// plan, the recombination tables of real data, and (SSE levels) the cache
// descriptor table of CPUID leaf 2.
//
// Every twiddle value is a sine-table entry copied with at most its sign
// flipped, stored as cos - i*sin (the forward sign): equal angles are equal
// bit for bit in every table, and only the sine builders evaluate sin and cos.
#include <math.h>
#include <stdint.h>

#include "src/primitive/pow2/pow2_kernels.h"
#include "src/primitive/pow2/pow2_plan.h"

namespace pelx::PELX_LEVEL_NS {

namespace {

// sin(2*pi*k/1024) for k = 0 .. 256, each exact value rounded to the nearest
// double and to the nearest float.
struct Pow2SineTable {
  alignas(64) double d[257];
  alignas(64) float s[257];
};

// clang-format off
constexpr Pow2SineTable kPow2SineTable = {
  {
    0.0, 0.006135884649154475, 0.012271538285719925, 0.01840672990580482,
    0.024541228522912288, 0.030674803176636626, 0.03680722294135883, 0.04293825693494082,
    0.049067674327418015, 0.05519524434968994, 0.06132073630220858, 0.06744391956366406,
    0.07356456359966743, 0.07968243797143013, 0.0857973123444399, 0.09190895649713272,
    0.0980171403295606, 0.10412163387205457, 0.11022220729388306, 0.11631863091190477,
    0.1224106751992162, 0.12849811079379317, 0.1345807085071262, 0.14065823933284924,
    0.14673047445536175, 0.15279718525844344, 0.15885814333386145, 0.16491312048996992,
    0.17096188876030122, 0.17700422041214875, 0.18303988795514095, 0.18906866414980622,
    0.19509032201612828, 0.2011046348420919, 0.20711137619221856, 0.21311031991609136,
    0.2191012401568698, 0.22508391135979283, 0.2310581082806711, 0.2370236059943672,
    0.2429801799032639, 0.24892760574572018, 0.25486565960451457, 0.2607941179152755,
    0.26671275747489837, 0.272621355449949, 0.2785196893850531, 0.2844075372112718,
    0.2902846772544624, 0.29615088824362384, 0.3020059493192281, 0.30784964004153487,
    0.31368174039889146, 0.3195020308160157, 0.3253102921622629, 0.33110630575987643,
    0.33688985339222005, 0.3426607173119944, 0.34841868024943456, 0.3541635254204904,
    0.35989503653498817, 0.36561299780477385, 0.37131719395183754, 0.37700741021641826,
    0.3826834323650898, 0.3883450466988263, 0.3939920400610481, 0.39962419984564684,
    0.40524131400498986, 0.41084317105790397, 0.4164295600976372, 0.4220002707997997,
    0.4275550934302821, 0.43309381885315196, 0.43861623853852766, 0.44412214457042926,
    0.4496113296546066, 0.45508358712634384, 0.46053871095824, 0.4659764957679662,
    0.47139673682599764, 0.47679923006332214, 0.4821837720791228, 0.48755016014843594,
    0.49289819222978404, 0.49822766697278187, 0.5035383837257176, 0.508830142543107,
    0.5141027441932218, 0.5193559901655896, 0.524589682678469, 0.5298036246862947,
    0.5349976198870973, 0.5401714727298929, 0.5453249884220465, 0.5504579729366048,
    0.5555702330196022, 0.560661576197336, 0.5657318107836132, 0.5707807458869673,
    0.5758081914178453, 0.5808139580957645, 0.5857978574564389, 0.5907597018588743,
    0.5956993044924334, 0.600616479383869, 0.6055110414043255, 0.6103828062763095,
    0.6152315905806268, 0.6200572117632892, 0.6248594881423863, 0.629638238914927,
    0.6343932841636455, 0.6391244448637757, 0.6438315428897915, 0.6485144010221124,
    0.6531728429537768, 0.6578066932970786, 0.6624157775901718, 0.6669999223036375,
    0.6715589548470184, 0.6760927035753159, 0.680600997795453, 0.6850836677727004,
    0.6895405447370669, 0.693971460889654, 0.6983762494089728, 0.7027547444572253,
    0.7071067811865476, 0.7114321957452164, 0.7157308252838187, 0.7200025079613817,
    0.7242470829514669, 0.7284643904482252, 0.7326542716724128, 0.7368165688773699,
    0.7409511253549591, 0.745057785441466, 0.7491363945234594, 0.7531867990436125,
    0.7572088465064846, 0.7612023854842618, 0.765167265622459, 0.7691033376455796,
    0.773010453362737, 0.7768884656732324, 0.7807372285720945, 0.7845565971555752,
    0.7883464276266062, 0.7921065773002124, 0.7958369046088836, 0.799537269107905,
    0.8032075314806449, 0.8068475535437992, 0.8104571982525948, 0.8140363297059484,
    0.8175848131515837, 0.8211025149911046, 0.8245893027850253, 0.8280450452577558,
    0.8314696123025452, 0.83486287498638, 0.8382247055548381, 0.8415549774368984,
    0.8448535652497071, 0.8481203448032972, 0.8513551931052652, 0.8545579883654005,
    0.8577286100002721, 0.8608669386377673, 0.8639728561215867, 0.8670462455156926,
    0.8700869911087115, 0.8730949784182901, 0.8760700941954066, 0.8790122264286335,
    0.881921264348355, 0.8847970984309378, 0.8876396204028539, 0.8904487232447579,
    0.8932243011955153, 0.8959662497561851, 0.8986744656939538, 0.901348847046022,
    0.9039892931234433, 0.9065957045149153, 0.9091679830905224, 0.9117060320054299,
    0.9142097557035307, 0.9166790599210427, 0.9191138516900578, 0.9215140393420419,
    0.9238795325112867, 0.9262102421383114, 0.9285060804732156, 0.9307669610789837,
    0.9329927988347388, 0.9351835099389476, 0.937339011912575, 0.9394592236021899,
    0.9415440651830208, 0.9435934581619604, 0.9456073253805213, 0.9475855910177411,
    0.9495281805930367, 0.9514350209690083, 0.9533060403541939, 0.9551411683057707,
    0.9569403357322088, 0.9587034748958716, 0.9604305194155658, 0.9621214042690416,
    0.9637760657954398, 0.9653944416976894, 0.9669764710448521, 0.9685220942744173,
    0.970031253194544, 0.9715038909862518, 0.9729399522055602, 0.9743393827855759,
    0.9757021300385286, 0.9770281426577544, 0.9783173707196277, 0.9795697656854405,
    0.9807852804032304, 0.9819638691095552, 0.9831054874312163, 0.984210092386929,
    0.9852776423889412, 0.9863080972445987, 0.9873014181578584, 0.9882575677307495,
    0.989176509964781, 0.9900582102622971, 0.99090263542778, 0.9917097536690995,
    0.99247953459871, 0.9932119492347945, 0.9939069700023561, 0.9945645707342554,
    0.9951847266721969, 0.9957674144676598, 0.996312612182778, 0.9968202992911657,
    0.9972904566786902, 0.9977230666441916, 0.9981181129001492, 0.9984755805732948,
    0.9987954562051724, 0.9990777277526454, 0.9993223845883495, 0.9995294175010931,
    0.9996988186962042, 0.9998305817958234, 0.9999247018391445, 0.9999811752826011,
    1.0,
  },
  {
    0.0f, 0.0061358847f, 0.012271538f, 0.01840673f, 0.024541229f, 0.030674804f,
    0.036807224f, 0.04293826f, 0.049067676f, 0.055195246f, 0.061320737f, 0.06744392f,
    0.07356457f, 0.07968244f, 0.08579731f, 0.091908954f, 0.09801714f, 0.10412163f,
    0.110222206f, 0.11631863f, 0.12241068f, 0.1284981f, 0.1345807f, 0.14065824f,
    0.14673047f, 0.15279719f, 0.15885815f, 0.16491312f, 0.17096189f, 0.17700422f,
    0.18303989f, 0.18906866f, 0.19509032f, 0.20110464f, 0.20711137f, 0.21311031f,
    0.21910124f, 0.22508392f, 0.2310581f, 0.2370236f, 0.24298018f, 0.24892761f,
    0.25486565f, 0.2607941f, 0.26671275f, 0.27262136f, 0.2785197f, 0.28440753f,
    0.29028466f, 0.2961509f, 0.30200595f, 0.30784965f, 0.31368175f, 0.31950203f,
    0.3253103f, 0.3311063f, 0.33688986f, 0.34266073f, 0.34841868f, 0.35416353f,
    0.35989505f, 0.36561298f, 0.3713172f, 0.37700742f, 0.38268343f, 0.38834503f,
    0.39399204f, 0.3996242f, 0.4052413f, 0.41084316f, 0.41642955f, 0.42200026f,
    0.42755508f, 0.43309382f, 0.43861625f, 0.44412214f, 0.44961134f, 0.45508358f,
    0.46053872f, 0.4659765f, 0.47139674f, 0.47679922f, 0.48218378f, 0.48755017f,
    0.4928982f, 0.49822766f, 0.50353837f, 0.50883013f, 0.51410276f, 0.519356f,
    0.52458966f, 0.52980363f, 0.53499764f, 0.54017144f, 0.545325f, 0.55045795f,
    0.55557024f, 0.56066155f, 0.5657318f, 0.57078075f, 0.57580817f, 0.58081394f,
    0.58579785f, 0.5907597f, 0.5956993f, 0.60061646f, 0.60551107f, 0.6103828f,
    0.6152316f, 0.6200572f, 0.6248595f, 0.62963825f, 0.6343933f, 0.63912445f,
    0.64383155f, 0.6485144f, 0.65317285f, 0.6578067f, 0.6624158f, 0.66699994f,
    0.671559f, 0.6760927f, 0.680601f, 0.6850837f, 0.68954057f, 0.69397146f,
    0.69837624f, 0.70275474f, 0.70710677f, 0.7114322f, 0.71573085f, 0.72000253f,
    0.7242471f, 0.72846437f, 0.7326543f, 0.7368166f, 0.7409511f, 0.74505776f,
    0.7491364f, 0.7531868f, 0.7572088f, 0.7612024f, 0.76516724f, 0.76910335f,
    0.77301043f, 0.7768885f, 0.7807372f, 0.78455657f, 0.7883464f, 0.79210657f,
    0.7958369f, 0.79953724f, 0.8032075f, 0.8068476f, 0.81045717f, 0.8140363f,
    0.8175848f, 0.8211025f, 0.8245893f, 0.82804507f, 0.8314696f, 0.8348629f,
    0.8382247f, 0.841555f, 0.8448536f, 0.84812033f, 0.8513552f, 0.854558f,
    0.8577286f, 0.86086696f, 0.86397284f, 0.86704624f, 0.87008697f, 0.873095f,
    0.8760701f, 0.8790122f, 0.8819213f, 0.8847971f, 0.88763964f, 0.89044875f,
    0.8932243f, 0.89596623f, 0.8986745f, 0.9013488f, 0.9039893f, 0.9065957f,
    0.909168f, 0.91170603f, 0.9142098f, 0.9166791f, 0.9191139f, 0.92151403f,
    0.9238795f, 0.9262102f, 0.9285061f, 0.93076694f, 0.9329928f, 0.9351835f,
    0.937339f, 0.9394592f, 0.94154406f, 0.94359344f, 0.9456073f, 0.9475856f,
    0.94952816f, 0.951435f, 0.953306f, 0.9551412f, 0.95694035f, 0.95870346f,
    0.9604305f, 0.9621214f, 0.96377605f, 0.96539444f, 0.96697646f, 0.9685221f,
    0.97003126f, 0.9715039f, 0.97293997f, 0.97433937f, 0.9757021f, 0.97702813f,
    0.9783174f, 0.9795698f, 0.98078525f, 0.9819639f, 0.9831055f, 0.9842101f,
    0.98527765f, 0.9863081f, 0.9873014f, 0.9882576f, 0.9891765f, 0.9900582f,
    0.99090266f, 0.99170977f, 0.99247956f, 0.9932119f, 0.993907f, 0.9945646f,
    0.9951847f, 0.9957674f, 0.9963126f, 0.9968203f, 0.99729043f, 0.99772304f,
    0.9981181f, 0.99847555f, 0.99879545f, 0.99907774f, 0.99932235f, 0.9995294f,
    0.9996988f, 0.9998306f, 0.9999247f, 0.99998116f, 1.0f,
  },
};
// clang-format on

// The first 64-byte boundary at or after p + bytes.
template <class P>
P* end64(const void* p, int64_t bytes) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(bytes);
  return reinterpret_cast<P*>((a + 63) & ~uintptr_t{63});
}

// Reversed-carry counter: from r = rev(i), the reverse of i + 1, `top` being
// the highest bit of the reversed width (the carry runs downwards).
inline int64_t reversed_next(int64_t r, int64_t top) {
  while ((r & top) != 0) {
    r ^= top;
    top >>= 1;
  }
  return r | top;
}

// Quarter-wave sine table of 2^order points (order >= 11): the first eighth
// of the turn from sin, the second from cos of the complementary angle, so
// every evaluated angle is at most pi/4.
template <class T>
T* build_sine(int32_t order, T* dst) {
  const int64_t n = int64_t{1} << order, q = n / 4;
  const double x = 6.283185307179586 / static_cast<double>(n);
  for (int64_t i = 0; i <= n / 8; ++i) dst[i] = static_cast<T>(sin(static_cast<double>(i) * x));
  for (int64_t i = n / 8 + 1; i <= q; ++i) dst[i] = static_cast<T>(cos(static_cast<double>(q - i) * x));
  return end64<T>(dst, int64_t{sizeof(T)} * (q + 1));
}

// Swap-pair list over m bits at `list` (2^m + 1 entries): the pairs
// 4*l, 4*rev(l) for l < rev(l) from the front, a 0, the self-reversed 4*l
// from entry 2^m - 1 downwards, and a final 0. Returns the address behind it.
int32_t* write_swap_list(int32_t m, int32_t* list) {
  const int64_t e = int64_t{1} << m;
  int64_t front = 0, back = e - 1;
  for (int64_t l = 1, r = 0; l < e; ++l) {
    r = reversed_next(r, e >> 1);
    if (l < r) {
      list[front++] = static_cast<int32_t>(4 * l);
      list[front++] = static_cast<int32_t>(4 * r);
    } else if (l == r) {
      list[back--] = static_cast<int32_t>(4 * l);
    }
  }
  list[front] = 0;
  list[e] = 0;
  return list + e + 1;
}

// exp(-2*pi*i*j/T) from a quarter-wave sine table s of T = 4*qt points,
// 0 <= j < T; each quadrant includes its upper end.
template <class T>
void root_at(const T* s, int64_t qt, int64_t j, T* re, T* im) {
  if (j <= qt) {
    *re = s[qt - j];
    *im = -s[j];
  } else if (j <= 2 * qt) {
    *re = -s[j - qt];
    *im = -s[2 * qt - j];
  } else if (j <= 3 * qt) {
    *re = -s[3 * qt - j];
    *im = s[j - 2 * qt];
  } else {
    *re = s[j - 3 * qt];
    *im = s[4 * qt - j];
  }
}

// Twiddle table of 2^order points: one section per stage after the first,
// in the level's stage plan. A section of radix R and span h holds, for the
// butterflies k < h/R in records of W, per exponent p = 1 .. R-1 the W real
// parts then the W imaginary parts of exp(-2*pi*i*p*k/h).
template <class T>
void* build_twiddles(int32_t order, const T* sine, int32_t sine_order, void* dest) {
  const int64_t n = int64_t{1} << order;
  if (n <= 8) return dest;
  const int64_t big = int64_t{1} << sine_order, qt = big / 4;
  T* t = static_cast<T*>(dest);
  int32_t off = pow2_first_stage_bits<T>(order);
  while (off < order) {
    const int32_t bits = pow2_stage_bits<T>(order, off);
    if (off + bits > order) break;  // no plan leaves a partial stage
    off += bits;
    const int64_t h = int64_t{1} << off, radix = int64_t{1} << bits, stride = big / h;
    const int64_t w = pow2_record_width<T>(h, bits);
    for (int64_t k0 = 0; k0 < h / radix; k0 += w) {
      for (int64_t p = 1; p < radix; ++p) {
        for (int64_t i = 0; i < w; ++i) root_at(sine, qt, p * (k0 + i) * stride, &t[i], &t[w + i]);
        t += 2 * w;
      }
    }
    t += pow2_section_padding<T>(h);
  }
  return end64<void>(dest, 2 * int64_t{sizeof(T)} * n);
}

// ---- recombination tables of real data ----

// What the precisions' recombination tables differ in.
template <class T>
struct RealForm;
template <>
struct RealForm<double> {
  static constexpr int32_t kTwoPartOrder = kPow2RealTwoPartOrderD;
  static constexpr int64_t kFine = 512;
  // Forward entry from cos and sin: 0.5 cos and 0.5 - 0.5 sin (the product
  // is exact, the difference rounded once).
  static void forward(double c, double s, double* x, double* y) {
    *x = 0.5 * c;
    *y = 0.5 - 0.5 * s;
  }
  // Pair block of k = 2b+1 (lane 0) and k = 2b+2 (lane 1): the two real
  // parts, then the two imaginary parts.
  static void put(double* block, int lane, double x, double y) {
    block[lane] = x;
    block[2 + lane] = y;
  }
};
template <>
struct RealForm<float> {
  static constexpr int32_t kTwoPartOrder = kPow2RealTwoPartOrderS;
  static constexpr int64_t kFine = 1024;
  // 0.5 - 0.5 sin is evaluated in double from the float sine and rounded
  // once to float.
  static void forward(float c, float s, float* x, float* y) {
    *x = 0.5f * c;
    *y = static_cast<float>(0.5 - 0.5 * static_cast<double>(s));
  }
  // Pair block: the complex value of k = 2b+2 first, then that of k = 2b+1.
  static void put(float* block, int lane, float x, float y) {
    block[2 - 2 * lane] = x;
    block[3 - 2 * lane] = y;
  }
};

// Forward (fwd true) or backward recombination table of the real order a
// from a sine table of order h >= a. Entries are w_k = exp(-2*pi*i*k/2^a),
// k = 1 .. 2^a/4 (the forward table of the one-level forms holds
// 0.5 cos and 0.5 - 0.5 sin instead):
// - AVX-512 levels: every k in natural order, interleaved;
// - below the level's two-part order: pair blocks of k = 2b+1, 2b+2;
// - from it on: the first kFine roots in pair blocks (both tables), then
//   from byte 8192 the roots of k = c*kFine, c < Q/kFine, interleaved; a
//   reader multiplies coarse c by fine r for k = c*kFine + r.
template <class T>
void* build_real(bool fwd, int32_t a, const T* sine, int32_t h, void* dest) {
  using F = RealForm<T>;
  const int64_t q = (int64_t{1} << a) / 4, e = int64_t{1} << (h - a);
  T* t = static_cast<T*>(dest);
  const auto entry = [&](int64_t k, bool halved, T* x, T* y) {
    const T c = sine[(q - k) * e], s = sine[k * e];
    if (halved) {
      F::forward(c, s, x, y);
    } else {
      *x = c;
      *y = -s;
    }
  };
  if (kPow2PlanWide) {
    for (int64_t m = 0; m < q; ++m) entry(m + 1, fwd, &t[2 * m], &t[2 * m + 1]);
    return end64<void>(dest, 2 * int64_t{sizeof(T)} * q);
  }
  const bool two_part = a >= F::kTwoPartOrder;
  const int64_t pairs = two_part ? F::kFine : q;
  for (int64_t b = 0; 2 * b < pairs; ++b) {
    T x, y;
    entry(2 * b + 1, fwd && !two_part, &x, &y);
    F::put(t + 4 * b, 0, x, y);
    entry(2 * b + 2, fwd && !two_part, &x, &y);
    F::put(t + 4 * b, 1, x, y);
  }
  if (!two_part) return end64<void>(dest, 2 * int64_t{sizeof(T)} * q);
  T* coarse = t + 2 * F::kFine;
  const int64_t count = q / F::kFine;
  for (int64_t c = 0; c < count; ++c) entry(c * F::kFine, false, &coarse[2 * c], &coarse[2 * c + 1]);
  return end64<void>(dest, 2 * int64_t{sizeof(T)} * (F::kFine + count));
}

}  // namespace

template <>
const double* pow2_sine_table<double>() {
  return kPow2SineTable.d;
}
template <>
const float* pow2_sine_table<float>() {
  return kPow2SineTable.s;
}

double* pow2_build_sine_table(int32_t order, double* dest) { return build_sine(order, dest); }
float* pow2_build_sine_table(int32_t order, float* dest) { return build_sine(order, dest); }

// Entry i = 2 * rev(i) over order - 2 bits for i < n/4, then a 0 end mark.
void* pow2_build_bitrev_table(int32_t order, void* dest) {
  if (order < 2) return dest;
  const int64_t q = int64_t{1} << (order - 2);
  int32_t* t = static_cast<int32_t*>(dest);
  t[0] = 0;
  for (int64_t i = 1, r = 0; i < q; ++i) {
    r = reversed_next(r, q >> 1);
    t[i] = static_cast<int32_t>(2 * r);
  }
  t[q] = 0;
  return end64<void>(dest, 4 * (q + 1));
}

// Whole form: the list over order - 2 bits.
void* pow2_build_swap_pairs(int32_t order, void* dest) {
  if (order < 2) return dest;
  return end64<void>(write_swap_list(order - 2, static_cast<int32_t*>(dest)), 0);
}

// Split form: the offsets rev(i) * 2^b of the 2^(order - 2b) tiles, then
// right behind them the list over 2b - 2 bits.
void* pow2_build_swap_pairs(int32_t order, int32_t b, void* dest) {
  const int64_t tiles = int64_t{1} << (order - 2 * b);
  int32_t* t = static_cast<int32_t*>(dest);
  t[0] = 0;
  for (int64_t i = 1, r = 0; i < tiles; ++i) {
    r = reversed_next(r, tiles >> 1);
    t[i] = static_cast<int32_t>(r << b);
  }
  return end64<void>(write_swap_list(2 * b - 2, t + tiles), 0);
}

void* pow2_build_twiddles(int32_t order, const double* sine, int32_t sine_order, void* dest) {
  return build_twiddles(order, sine, sine_order, dest);
}
void* pow2_build_twiddles(int32_t order, const float* sine, int32_t sine_order, void* dest) {
  return build_twiddles(order, sine, sine_order, dest);
}

void* pow2_build_real_twiddles_fwd(int32_t order, const double* sine, int32_t sine_order, void* dest) {
  return build_real(true, order, sine, sine_order, dest);
}
void* pow2_build_real_twiddles_bwd(int32_t order, const double* sine, int32_t sine_order, void* dest) {
  return build_real(false, order, sine, sine_order, dest);
}
void* pow2_build_real_twiddles_fwd(int32_t order, const float* sine, int32_t sine_order, void* dest) {
  return build_real(true, order, sine, sine_order, dest);
}
void* pow2_build_real_twiddles_bwd(int32_t order, const float* sine, int32_t sine_order, void* dest) {
  return build_real(false, order, sine, sine_order, dest);
}

#if PELX_FAMILY_SSE
// CPUID leaf-2 descriptors of second- and third-level caches with their
// sizes, largest first: {descriptor, code}, the size in bytes being
// (code >> 4) << ((code & 15) + 18); a 0 descriptor ends the table.
// clang-format off
const uint8_t pow2_cache_descriptor_table[] = {
    0xEC, 0xC3,                                                                      // 24 MB
    0xEB, 0x93,                                                                      // 18 MB
    0x4D, 0x16,                                                                      // 16 MB
    0xEA, 0x34, 0x4C, 0x34,                                                          // 12 MB
    0xE4, 0x15, 0xDE, 0x15, 0x4B, 0x15, 0x47, 0x15,                                  // 8 MB
    0x4E, 0x33, 0x4A, 0x33,                                                          // 6 MB
    0xE3, 0x14, 0xDD, 0x14, 0xD8, 0x14, 0x49, 0x14, 0x29, 0x14, 0x46, 0x14,          // 4 MB
    0x48, 0x32,                                                                      // 3 MB
    0xE2, 0x13, 0xDC, 0x13, 0xD7, 0x13, 0xD2, 0x13, 0x25, 0x13, 0x7D, 0x13,          // 2 MB
    0x85, 0x13, 0x45, 0x13,
    0xD6, 0x12, 0xD1, 0x12, 0x23, 0x12, 0x87, 0x12, 0x7C, 0x12, 0x78, 0x12,          // 1 MB
    0x84, 0x12, 0x44, 0x12,
    0xD0, 0x11, 0x22, 0x11, 0x7B, 0x11, 0x80, 0x11, 0x86, 0x11, 0x3E, 0x11,          // 512 KB
    0x7F, 0x11, 0x83, 0x11, 0x43, 0x11,
    0x00, 0x00,
};
// clang-format on
#endif

}  // namespace pelx::PELX_LEVEL_NS
