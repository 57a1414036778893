// The glyph tables of the bitmap font and the character map.
// Pixels are listed column by column, top row first; the digit one is listed stroke by stroke.
#include "text/font.h"

#include <array>

// 32 space: no pixels
const std::int32_t Font_space[2] = {3, -1};
// 33 exclamation mark: 5F
const std::int32_t Font_excl[14] = {2, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 6, -1};
// 34 quotation mark: 03 00 03
const std::int32_t Font_quot[10] = {4, 0, 0, 0, 1, 2, 0, 2, 1, -1};
// 35 number sign: 14 7F 14 7F 14
const std::int32_t Font_num[42] = {6, 0, 2, 0, 4, 1, 0, 1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 2, 2,
                                   2, 4, 3, 0, 3, 1, 3, 2, 3, 3, 3, 4, 3, 5, 3, 6, 4, 2, 4, 4, -1};
// 36 dollar sign: 24 2A 7F 2A 12
const std::int32_t Font_dollar[36] = {6, 0, 2, 0, 5, 1, 1, 1, 3, 1, 5, 2, 0, 2, 1, 2, 2, 2,
                                      3, 2, 4, 2, 5, 2, 6, 3, 1, 3, 3, 3, 5, 4, 1, 4, 4, -1};
// 37 percent sign: 42 25 12 08 24 52 21
const std::int32_t Font_percnt[32] = {8, 0, 1, 0, 6, 1, 0, 1, 2, 1, 5, 2, 1, 2, 4, 3,
                                      3, 4, 2, 4, 5, 5, 1, 5, 4, 5, 6, 6, 0, 6, 5, -1};
// 38 ampersand: 36 49 56 20 50
const std::int32_t Font_amp[30] = {6, 0, 1, 0, 2, 0, 4, 0, 5, 1, 0, 1, 3, 1, 6,
                                   2, 1, 2, 2, 2, 4, 2, 6, 3, 5, 4, 4, 4, 6, -1};
// 39 apostrophe: 03
const std::int32_t Font_apos[6] = {2, 0, 0, 0, 1, -1};
// 40 left parenthesis: 1C 22 41
const std::int32_t Font_lpar[16] = {4, 0, 2, 0, 3, 0, 4, 1, 1, 1, 5, 2, 0, 2, 6, -1};
// 41 right parenthesis: 41 22 1C
const std::int32_t Font_rpar[16] = {4, 0, 0, 0, 6, 1, 1, 1, 5, 2, 2, 2, 3, 2, 4, -1};
// 42 asterisk: 22 14 08 14 22
const std::int32_t Font_ast[20] = {6, 0, 1, 0, 5, 1, 2, 1, 4, 2, 3, 3, 2, 3, 4, 4, 1, 4, 5, -1};
// 43 plus sign: 08 08 3E 08 08
const std::int32_t Font_plus[20] = {6, 0, 3, 1, 3, 2, 1, 2, 2, 2, 3, 2, 4, 2, 5, 3, 3, 4, 3, -1};
// 44 comma: 80 40
const std::int32_t Font_comma[6] = {3, 0, 7, 1, 6, -1};
// 45 hyphen-minus: 08 08 08 08 08
const std::int32_t Font_minus[12] = {6, 0, 3, 1, 3, 2, 3, 3, 3, 4, 3, -1};
// 46 full stop: 40
const std::int32_t Font_period[4] = {2, 0, 6, -1};
// 47 solidus (slash): 20 10 08 04 02
const std::int32_t Font_sol[12] = {6, 0, 5, 1, 4, 2, 3, 3, 2, 4, 1, -1};
// 48 digit 0: 3E 51 49 45 3E
const std::int32_t Font_0[40] = {6, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 0, 1, 4, 1, 6, 2, 0, 2,
                                 3, 2, 6, 3, 0, 3, 2, 3, 6, 4, 1, 4, 2, 4, 3, 4, 4, 4, 5, -1};
// 49 digit 1: 44 42 7F 40 40
const std::int32_t Font_1[28] = {6, 0, 2, 1, 1, 2, 0, 2, 1, 2, 2, 2, 3, 2,
                                 4, 2, 5, 0, 6, 1, 6, 2, 6, 3, 6, 4, 6, -1};
// 50 digit 2: 42 61 51 49 46
const std::int32_t Font_2[30] = {6, 0, 1, 0, 6, 1, 0, 1, 5, 1, 6, 2, 0, 2, 4,
                                 2, 6, 3, 0, 3, 3, 3, 6, 4, 1, 4, 2, 4, 6, -1};
// 51 digit 3: 22 41 49 49 36
const std::int32_t Font_3[30] = {6, 0, 1, 0, 5, 1, 0, 1, 6, 2, 0, 2, 3, 2, 6,
                                 3, 0, 3, 3, 3, 6, 4, 1, 4, 2, 4, 4, 4, 5, -1};
// 52 digit 4: 1F 10 10 7C 10
const std::int32_t Font_4[28] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 1, 4, 2,
                                 4, 3, 2, 3, 3, 3, 4, 3, 5, 3, 6, 4, 4, -1};
// 53 digit 5: 4F 49 49 49 31
const std::int32_t Font_5[36] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 6, 1, 0, 1, 3, 1, 6, 2,
                                 0, 2, 3, 2, 6, 3, 0, 3, 3, 3, 6, 4, 0, 4, 4, 4, 5, -1};
// 54 digit 6: 3E 49 49 49 30
const std::int32_t Font_6[34] = {6, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 0, 1, 3, 1, 6,
                                 2, 0, 2, 3, 2, 6, 3, 0, 3, 3, 3, 6, 4, 4, 4, 5, -1};
// 55 digit 7: 61 11 09 05 03
const std::int32_t Font_7[24] = {6, 0, 0, 0, 5, 0, 6, 1, 0, 1, 4, 2, 0, 2, 3, 3, 0, 3, 2, 4, 0, 4, 1, -1};
// 56 digit 8: 36 49 49 49 36
const std::int32_t Font_8[36] = {6, 0, 1, 0, 2, 0, 4, 0, 5, 1, 0, 1, 3, 1, 6, 2, 0, 2,
                                 3, 2, 6, 3, 0, 3, 3, 3, 6, 4, 1, 4, 2, 4, 4, 4, 5, -1};
// 57 digit 9: 06 49 49 49 3E
const std::int32_t Font_9[34] = {6, 0, 1, 0, 2, 1, 0, 1, 3, 1, 6, 2, 0, 2, 3, 2, 6,
                                 3, 0, 3, 3, 3, 6, 4, 1, 4, 2, 4, 3, 4, 4, 4, 5, -1};
// 58 colon: 14
const std::int32_t Font_colon[6] = {2, 0, 2, 0, 4, -1};
// 59 semicolon: 80 50
const std::int32_t Font_semi[8] = {3, 0, 7, 1, 4, 1, 6, -1};
// 60 less-than sign: 08 14 22 41
const std::int32_t Font_lt[16] = {5, 0, 3, 1, 2, 1, 4, 2, 1, 2, 5, 3, 0, 3, 6, -1};
// 61 equals sign: 14 14 14 14 14
const std::int32_t Font_equals[22] = {6, 0, 2, 0, 4, 1, 2, 1, 4, 2, 2, 2, 4, 3, 2, 3, 4, 4, 2, 4, 4, -1};
// 62 greater-than sign: 41 22 14 08
const std::int32_t Font_gt[16] = {5, 0, 0, 0, 6, 1, 1, 1, 5, 2, 2, 2, 4, 3, 3, -1};
// 63 question mark: 02 01 51 09 06
const std::int32_t Font_quest[20] = {6, 0, 1, 1, 0, 2, 0, 2, 4, 2, 6, 3, 0, 3, 3, 4, 1, 4, 2, -1};
// 64 commercial at: 7E 81 99 A5 A5 1E
const std::int32_t Font_commat[50] = {7, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 0, 1, 7,
                                      2, 0, 2, 3, 2, 4, 2, 7, 3, 0, 3, 2, 3, 5, 3, 7, 4,
                                      0, 4, 2, 4, 5, 4, 7, 5, 1, 5, 2, 5, 3, 5, 4, -1};
// 65 capital A: 7E 09 09 09 7E
const std::int32_t Font_A[38] = {6, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 0, 1, 3, 2, 0,
                                 2, 3, 3, 0, 3, 3, 4, 1, 4, 2, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 66 capital B: 7F 49 49 49 36
const std::int32_t Font_B[42] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 0, 1, 3, 1, 6,
                                 2, 0, 2, 3, 2, 6, 3, 0, 3, 3, 3, 6, 4, 1, 4, 2, 4, 4, 4, 5, -1};
// 67 capital C: 3E 41 41 41 22
const std::int32_t Font_C[28] = {6, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 0, 1,
                                 6, 2, 0, 2, 6, 3, 0, 3, 6, 4, 1, 4, 5, -1};
// 68 capital D: 7F 41 41 41 3E
const std::int32_t Font_D[38] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 0, 1, 6,
                                 2, 0, 2, 6, 3, 0, 3, 6, 4, 1, 4, 2, 4, 3, 4, 4, 4, 5, -1};
// 69 capital E: 7F 49 49 49 41
const std::int32_t Font_E[38] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 0, 1, 3,
                                 1, 6, 2, 0, 2, 3, 2, 6, 3, 0, 3, 3, 3, 6, 4, 0, 4, 6, -1};
// 70 capital F: 7F 09 09 09 01
const std::int32_t Font_F[30] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6,
                                 1, 0, 1, 3, 2, 0, 2, 3, 3, 0, 3, 3, 4, 0, -1};
// 71 capital G: 3E 41 49 49 3A
const std::int32_t Font_G[36] = {6, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 0, 1, 6, 2, 0, 2,
                                 3, 2, 6, 3, 0, 3, 3, 3, 6, 4, 1, 4, 3, 4, 4, 4, 5, -1};
// 72 capital H: 7F 08 08 08 7F
const std::int32_t Font_H[36] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 3, 2,
                                 3, 3, 3, 4, 0, 4, 1, 4, 2, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 73 capital I: 41 7F 41
const std::int32_t Font_I[24] = {4, 0, 0, 0, 6, 1, 0, 1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 2, 0, 2, 6, -1};
// 74 capital J: 21 41 41 3F
const std::int32_t Font_J[26] = {5, 0, 0, 0, 5, 1, 0, 1, 6, 2, 0, 2, 6,
                                 3, 0, 3, 1, 3, 2, 3, 3, 3, 4, 3, 5, -1};
// 75 capital K: 7F 08 14 22 41
const std::int32_t Font_K[30] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6,
                                 1, 3, 2, 2, 2, 4, 3, 1, 3, 5, 4, 0, 4, 6, -1};
// 76 capital L: 7F 40 40 40 40
const std::int32_t Font_L[24] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 6, 2, 6, 3, 6, 4, 6, -1};
// 77 capital M: 7F 02 04 02 7F
const std::int32_t Font_M[36] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 1, 2,
                                 2, 3, 1, 4, 0, 4, 1, 4, 2, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 78 capital N: 7F 02 04 08 7F
const std::int32_t Font_N[36] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 1, 2,
                                 2, 3, 3, 4, 0, 4, 1, 4, 2, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 79 capital O: 3E 41 41 41 3E
const std::int32_t Font_O[34] = {6, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 0, 1, 6, 2, 0,
                                 2, 6, 3, 0, 3, 6, 4, 1, 4, 2, 4, 3, 4, 4, 4, 5, -1};
// 80 capital P: 7F 09 09 09 06
const std::int32_t Font_P[32] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1,
                                 0, 1, 3, 2, 0, 2, 3, 3, 0, 3, 3, 4, 1, 4, 2, -1};
// 81 capital Q: 3E 41 51 21 5E
const std::int32_t Font_Q[36] = {6, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 0, 1, 6, 2, 0, 2,
                                 4, 2, 6, 3, 0, 3, 5, 4, 1, 4, 2, 4, 3, 4, 4, 4, 6, -1};
// 82 capital R: 7F 09 19 29 46
const std::int32_t Font_R[38] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 0, 1, 3,
                                 2, 0, 2, 3, 2, 4, 3, 0, 3, 3, 3, 5, 4, 1, 4, 2, 4, 6, -1};
// 83 capital S: 26 49 49 49 32
const std::int32_t Font_S[32] = {6, 0, 1, 0, 2, 0, 5, 1, 0, 1, 3, 1, 6, 2, 0, 2,
                                 3, 2, 6, 3, 0, 3, 3, 3, 6, 4, 1, 4, 4, 4, 5, -1};
// 84 capital T: 01 01 7F 01 01
const std::int32_t Font_T[24] = {6, 0, 0, 1, 0, 2, 0, 2, 1, 2, 2, 2, 3, 2, 4, 2, 5, 2, 6, 3, 0, 4, 0, -1};
// 85 capital U: 3F 40 40 40 3F
const std::int32_t Font_U[32] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 6, 2,
                                 6, 3, 6, 4, 0, 4, 1, 4, 2, 4, 3, 4, 4, 4, 5, -1};
// 86 capital V: 1F 20 40 20 1F
const std::int32_t Font_V[28] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 1, 5, 2,
                                 6, 3, 5, 4, 0, 4, 1, 4, 2, 4, 3, 4, 4, -1};
// 87 capital W: 7F 20 10 20 7F
const std::int32_t Font_W[36] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 5, 2,
                                 4, 3, 5, 4, 0, 4, 1, 4, 2, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 88 capital X: 63 14 08 14 63
const std::int32_t Font_X[28] = {6, 0, 0, 0, 1, 0, 5, 0, 6, 1, 2, 1, 4, 2,
                                 3, 3, 2, 3, 4, 4, 0, 4, 1, 4, 5, 4, 6, -1};
// 89 capital Y: 03 04 78 04 03
const std::int32_t Font_Y[22] = {6, 0, 0, 0, 1, 1, 2, 2, 3, 2, 4, 2, 5, 2, 6, 3, 2, 4, 0, 4, 1, -1};
// 90 capital Z: 61 51 49 45 43
const std::int32_t Font_Z[32] = {6, 0, 0, 0, 5, 0, 6, 1, 0, 1, 4, 1, 6, 2, 0, 2,
                                 3, 2, 6, 3, 0, 3, 2, 3, 6, 4, 0, 4, 1, 4, 6, -1};
// 91 left square bracket: 7F 41 41
const std::int32_t Font_lsqb[24] = {4, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 0, 1, 6, 2, 0, 2, 6, -1};
// 92 reverse solidus (backslash): 02 04 08 10 20
const std::int32_t Font_bsol[12] = {6, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, -1};
// 93 right square bracket: 41 41 7F
const std::int32_t Font_rsqb[24] = {4, 0, 0, 0, 6, 1, 0, 1, 6, 2, 0, 2, 1, 2, 2, 2, 3, 2, 4, 2, 5, 2, 6, -1};
// 94 circumflex accent: 04 02 01 02 04
const std::int32_t Font_circ[12] = {6, 0, 2, 1, 1, 2, 0, 3, 1, 4, 2, -1};
// 95 low line (underscore): 80 80 80 80 80
const std::int32_t Font_lowbar[12] = {6, 0, 7, 1, 7, 2, 7, 3, 7, 4, 7, -1};
// 96 grave accent: 01 02
const std::int32_t Font_back_quote[6] = {3, 0, 0, 1, 1, -1};
// 97 small a: 20 54 54 54 78
const std::int32_t Font_a[30] = {6, 0, 5, 1, 2, 1, 4, 1, 6, 2, 2, 2, 4, 2, 6,
                                 3, 2, 3, 4, 3, 6, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 98 small b: 7F 44 44 44 38
const std::int32_t Font_b[34] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 2,
                                 1, 6, 2, 2, 2, 6, 3, 2, 3, 6, 4, 3, 4, 4, 4, 5, -1};
// 99 small c: 38 44 44 44 44
const std::int32_t Font_c[24] = {6, 0, 3, 0, 4, 0, 5, 1, 2, 1, 6, 2, 2, 2, 6, 3, 2, 3, 6, 4, 2, 4, 6, -1};
// 100 small d: 38 44 44 44 7F
const std::int32_t Font_d[34] = {6, 0, 3, 0, 4, 0, 5, 1, 2, 1, 6, 2, 2, 2, 6, 3, 2,
                                 3, 6, 4, 0, 4, 1, 4, 2, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 101 small e: 38 54 54 54 58
const std::int32_t Font_e[32] = {6, 0, 3, 0, 4, 0, 5, 1, 2, 1, 4, 1, 6, 2, 2, 2,
                                 4, 2, 6, 3, 2, 3, 4, 3, 6, 4, 3, 4, 4, 4, 6, -1};
// 102 small f: 10 FE 11 02
const std::int32_t Font_f[24] = {5, 0, 4, 1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 1, 7, 2, 0, 2, 4, 3, 1, -1};
// 103 small g: 98 A4 A4 A4 7C
const std::int32_t Font_g[36] = {6, 0, 3, 0, 4, 0, 7, 1, 2, 1, 5, 1, 7, 2, 2, 2, 5, 2,
                                 7, 3, 2, 3, 5, 3, 7, 4, 2, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 104 small h: 7F 04 04 04 78
const std::int32_t Font_h[30] = {6, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6,
                                 1, 2, 2, 2, 3, 2, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 105 small i: 44 7D 40
const std::int32_t Font_i[20] = {4, 0, 2, 0, 6, 1, 0, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 2, 6, -1};
// 106 small j: 40 80 7D
const std::int32_t Font_j[18] = {4, 0, 6, 1, 7, 2, 0, 2, 2, 2, 3, 2, 4, 2, 5, 2, 6, -1};
// 107 small k: 7F 10 28 44
const std::int32_t Font_k[26] = {5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5,
                                 0, 6, 1, 4, 2, 3, 2, 5, 3, 2, 3, 6, -1};
// 108 small l: 3F 40
const std::int32_t Font_l[16] = {3, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 6, -1};
// 109 small m: 7C 04 7C 04 78
const std::int32_t Font_m[34] = {6, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 2, 2, 2, 2, 3,
                                 2, 4, 2, 5, 2, 6, 3, 2, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 110 small n: 7C 04 04 04 78
const std::int32_t Font_n[26] = {6, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 2,
                                 2, 2, 3, 2, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 111 small o: 38 44 44 44 38
const std::int32_t Font_o[26] = {6, 0, 3, 0, 4, 0, 5, 1, 2, 1, 6, 2, 2,
                                 2, 6, 3, 2, 3, 6, 4, 3, 4, 4, 4, 5, -1};
// 112 small p: FC 24 24 24 18
const std::int32_t Font_p[30] = {6, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 1, 2,
                                 1, 5, 2, 2, 2, 5, 3, 2, 3, 5, 4, 3, 4, 4, -1};
// 113 small q: 18 24 24 24 FC
const std::int32_t Font_q[30] = {6, 0, 3, 0, 4, 1, 2, 1, 5, 2, 2, 2, 5, 3, 2,
                                 3, 5, 4, 2, 4, 3, 4, 4, 4, 5, 4, 6, 4, 7, -1};
// 114 small r: 7C 08 04 04
const std::int32_t Font_r[18] = {5, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 3, 2, 2, 3, 2, -1};
// 115 small s: 48 54 54 54 24
const std::int32_t Font_s[28] = {6, 0, 3, 0, 6, 1, 2, 1, 4, 1, 6, 2, 2, 2,
                                 4, 2, 6, 3, 2, 3, 4, 3, 6, 4, 2, 4, 5, -1};
// 116 small t: 04 3F 44 20
const std::int32_t Font_t[22] = {5, 0, 2, 1, 0, 1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 2, 2, 2, 6, 3, 5, -1};
// 117 small u: 3C 40 40 40 7C
const std::int32_t Font_u[26] = {6, 0, 2, 0, 3, 0, 4, 0, 5, 1, 6, 2, 6,
                                 3, 6, 4, 2, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 118 small v: 1C 20 40 20 1C
const std::int32_t Font_v[20] = {6, 0, 2, 0, 3, 0, 4, 1, 5, 2, 6, 3, 5, 4, 2, 4, 3, 4, 4, -1};
// 119 small w: 3C 40 30 40 3C
const std::int32_t Font_w[26] = {6, 0, 2, 0, 3, 0, 4, 0, 5, 1, 6, 2, 4,
                                 2, 5, 3, 6, 4, 2, 4, 3, 4, 4, 4, 5, -1};
// 120 small x: 44 28 10 28 44
const std::int32_t Font_x[20] = {6, 0, 2, 0, 6, 1, 3, 1, 5, 2, 4, 3, 3, 3, 5, 4, 2, 4, 6, -1};
// 121 small y: 9C A0 A0 A0 7C
const std::int32_t Font_y[32] = {6, 0, 2, 0, 3, 0, 4, 0, 7, 1, 5, 1, 7, 2, 5, 2,
                                 7, 3, 5, 3, 7, 4, 2, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 122 small z: 44 64 54 4C 44
const std::int32_t Font_z[28] = {6, 0, 2, 0, 6, 1, 2, 1, 5, 1, 6, 2, 2, 2,
                                 4, 2, 6, 3, 2, 3, 3, 3, 6, 4, 2, 4, 6, -1};
// 123 left curly bracket: 08 36 41
const std::int32_t Font_lcub[16] = {4, 0, 3, 1, 1, 1, 2, 1, 4, 1, 5, 2, 0, 2, 6, -1};
// 124 vertical line: 7F
const std::int32_t Font_verbar[16] = {2, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, -1};
// 125 right curly bracket: 41 36 08
const std::int32_t Font_rcub[16] = {4, 0, 0, 0, 6, 1, 1, 1, 2, 1, 4, 1, 5, 2, 3, -1};
// 126 tilde: 02 01 02 01
const std::int32_t Font_tilde[10] = {5, 0, 1, 1, 0, 2, 1, 3, 0, -1};
// 128 euro sign: 14 3E 55 55 41
const std::int32_t Font_euro[36] = {6, 0, 2, 0, 4, 1, 1, 1, 2, 1, 3, 1, 4, 1, 5, 2, 0, 2,
                                    2, 2, 4, 2, 6, 3, 0, 3, 2, 3, 4, 3, 6, 4, 0, 4, 6, -1};
// 167 section sign: 0A 55 55 55 28
const std::int32_t Font_sect[34] = {6, 0, 1, 0, 3, 1, 0, 1, 2, 1, 4, 1, 6, 2, 0, 2, 2,
                                    2, 4, 2, 6, 3, 0, 3, 2, 3, 4, 3, 6, 4, 3, 4, 5, -1};
// 176 degree sign: 06 09 09 06
const std::int32_t Font_deg[18] = {5, 0, 1, 0, 2, 1, 0, 1, 3, 2, 0, 2, 3, 3, 1, 3, 2, -1};
// 178 superscript two: 19 15 12
const std::int32_t Font_sup2[18] = {4, 0, 0, 0, 3, 0, 4, 1, 0, 1, 2, 1, 4, 2, 1, 2, 4, -1};
// 179 superscript three: 11 15 0A
const std::int32_t Font_sup3[16] = {4, 0, 0, 0, 4, 1, 0, 1, 2, 1, 4, 2, 1, 2, 3, -1};
// 181 micro sign: FC 20 20 20 1C
const std::int32_t Font_micro[26] = {6, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7,
                                     1, 5, 2, 5, 3, 5, 4, 2, 4, 3, 4, 4, -1};
// 196 capital A with diaeresis: 7D 0A 0A 0A 7D
const std::int32_t Font_Auml[38] = {6, 0, 0, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 1, 1, 3, 2, 1,
                                    2, 3, 3, 1, 3, 3, 4, 0, 4, 2, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 214 capital O with diaeresis: 3D 42 42 42 3D
const std::int32_t Font_Ouml[34] = {6, 0, 0, 0, 2, 0, 3, 0, 4, 0, 5, 1, 1, 1, 6, 2, 1,
                                    2, 6, 3, 1, 3, 6, 4, 0, 4, 2, 4, 3, 4, 4, 4, 5, -1};
// 220 capital U with diaeresis: 3D 40 40 40 3D
const std::int32_t Font_Uuml[28] = {6, 0, 0, 0, 2, 0, 3, 0, 4, 0, 5, 1, 6, 2,
                                    6, 3, 6, 4, 0, 4, 2, 4, 3, 4, 4, 4, 5, -1};
// 223 sharp s: FE 01 49 49 36
const std::int32_t Font_szlig[38] = {6, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 1, 0, 2, 0,
                                     2, 3, 2, 6, 3, 0, 3, 3, 3, 6, 4, 1, 4, 2, 4, 4, 4, 5, -1};
// 228 small a with diaeresis: 20 55 54 55 78
const std::int32_t Font_auml[34] = {6, 0, 5, 1, 0, 1, 2, 1, 4, 1, 6, 2, 2, 2, 4, 2, 6,
                                    3, 0, 3, 2, 3, 4, 3, 6, 4, 3, 4, 4, 4, 5, 4, 6, -1};
// 246 small o with diaeresis: 38 45 44 45 38
const std::int32_t Font_ouml[30] = {6, 0, 3, 0, 4, 0, 5, 1, 0, 1, 2, 1, 6, 2, 2,
                                    2, 6, 3, 0, 3, 2, 3, 6, 4, 3, 4, 4, 4, 5, -1};
// 252 small u with diaeresis: 3C 41 40 41 7C
const std::int32_t Font_uuml[30] = {6, 0, 2, 0, 3, 0, 4, 0, 5, 1, 0, 1, 6, 2, 6,
                                    3, 0, 3, 6, 4, 2, 4, 3, 4, 4, 4, 5, 4, 6, -1};

namespace {

// Fills a table indexed by character code with pointers to the glyph tables above. Those are
// constants that last as long as the program, so nothing is copied and nothing has to be freed. A
// new character needs both its table and a line here; without the line its code stays null. The
// order of the lines does not matter, since each sets a different index. Of the 256 codes 108 get
// a glyph: the 95 from 32 to 126, and 13 from 128 up.
std::array<const std::int32_t*, 256> Build_Map() {
    // The empty braces set every pointer to null. Without them the 148 codes that get no line
    // below would hold arbitrary addresses instead of a value a caller can test.
    std::array<const std::int32_t*, 256> map{};
    // The space has a table of its own, just an advance of 3 and the end mark, so it is not null.
    // That keeps a blank that takes up room apart from a character the font lacks.
    map[32] = Font_space;
    // How a table follows from the column bytes noted above it: bit 0 is the top row, so 5F,
    // binary 0101 1111, lights rows 0 to 4 and row 6 of column 0. Those six pixels make twelve
    // numbers, and with the advance in front and the -1 behind the array has 14 entries.
    map[33] = Font_excl;
    // The middle column is 00 and so has no pairs at all. A dark column shows only as a gap in the
    // column numbers, which is why the width has to be taken from the first entry and not from
    // counting columns.
    map[34] = Font_quot;
    map[35] = Font_num;
    map[36] = Font_dollar;
    // The widest glyph of the set: seven columns of pixels and an advance of 8. Apart from the
    // space, each table's advance is its number of columns plus one, which leaves a dark column
    // before the next character.
    map[37] = Font_percnt;
    map[38] = Font_amp;
    map[39] = Font_apos;
    map[40] = Font_lpar;
    map[41] = Font_rpar;
    map[42] = Font_ast;
    map[43] = Font_plus;
    // The comma reaches row 7, one below the digits and capitals, which end at row 6. Its pairs
    // are (0, 7) and (1, 6), so it leans to the left as it goes down.
    map[44] = Font_comma;
    map[45] = Font_minus;
    map[46] = Font_period;
    map[47] = Font_sol;
    // The digits follow each other from 48, so digit d is at 48 + d. The pixels (1, 4), (2, 3) and
    // (3, 2) draw a stroke through the zero; without them it would be the same as the capital O.
    map[48] = Font_0;
    // Here the columns do not only rise: after column 2 the pairs go back to column 0 for the foot
    // in row 6. Code that reads glyph tables must therefore not count on the pairs being sorted by
    // column.
    map[49] = Font_1;
    map[50] = Font_2;
    map[51] = Font_3;
    map[52] = Font_4;
    map[53] = Font_5;
    map[54] = Font_6;
    map[55] = Font_7;
    map[56] = Font_8;
    map[57] = Font_9;
    // Byte 14 is binary 0001 0100, so the dots are in rows 2 and 4, with row 3 dark between them.
    map[58] = Font_colon;
    map[59] = Font_semi;
    map[60] = Font_lt;
    map[61] = Font_equals;
    map[62] = Font_gt;
    map[63] = Font_quest;
    // The longest table: 24 lit pixels give 1 + 48 + 1 = 50 entries. It uses all eight rows, 0 to
    // 7, where the capital letters stop at row 6.
    map[64] = Font_commat;
    map[65] = Font_A;
    map[66] = Font_B;
    map[67] = Font_C;
    map[68] = Font_D;
    map[69] = Font_E;
    map[70] = Font_F;
    map[71] = Font_G;
    map[72] = Font_H;
    // The font is proportional: this letter has three columns and an advance of 4, where most
    // capitals advance by 6. The width of a text is therefore a sum over its characters, not a
    // multiple of their number.
    map[73] = Font_I;
    map[74] = Font_J;
    map[75] = Font_K;
    map[76] = Font_L;
    map[77] = Font_M;
    map[78] = Font_N;
    map[79] = Font_O;
    map[80] = Font_P;
    map[81] = Font_Q;
    map[82] = Font_R;
    map[83] = Font_S;
    map[84] = Font_T;
    map[85] = Font_U;
    map[86] = Font_V;
    map[87] = Font_W;
    map[88] = Font_X;
    map[89] = Font_Y;
    map[90] = Font_Z;
    map[91] = Font_lsqb;
    map[92] = Font_bsol;
    map[93] = Font_rsqb;
    map[94] = Font_circ;
    // Byte 80 is row 7 alone, in columns 0 to 4. With an advance of 6, column 5 stays dark, so
    // underscores in a row show as separate dashes and not as one line.
    map[95] = Font_lowbar;
    map[96] = Font_back_quote;
    // Each small letter is 32 above its capital, 97 against 65. The bodies of the small letters
    // start at row 2, which leaves rows 0 and 1 for stems and dots.
    map[97] = Font_a;
    map[98] = Font_b;
    map[99] = Font_c;
    map[100] = Font_d;
    map[101] = Font_e;
    map[102] = Font_f;
    // The tail has only row 7 to go to, the last row of a module, so the body closes at row 5 and
    // row 6 is lit only in the last column, where the stem joins the tail.
    map[103] = Font_g;
    map[104] = Font_h;
    // Byte 7D lights row 0 and rows 2 to 6. The dark row 1 is what sets the dot apart from the
    // stem.
    map[105] = Font_i;
    map[106] = Font_j;
    map[107] = Font_k;
    // The foot in column 1, row 6 is what tells this letter from the vertical line, which is a
    // single column.
    map[108] = Font_l;
    map[109] = Font_m;
    map[110] = Font_n;
    map[111] = Font_o;
    map[112] = Font_p;
    map[113] = Font_q;
    map[114] = Font_r;
    map[115] = Font_s;
    map[116] = Font_t;
    map[117] = Font_u;
    map[118] = Font_v;
    map[119] = Font_w;
    map[120] = Font_x;
    map[121] = Font_y;
    map[122] = Font_z;
    map[123] = Font_lcub;
    map[124] = Font_verbar;
    map[125] = Font_rcub;
    // The last ASCII character with a picture. Code 127 is a control character and stays null.
    map[126] = Font_tilde;
    // The euro sign is at 128 as in Windows-1252, unlike in Unicode, where it is U+20AC. A caller
    // holding code points has to turn 0x20AC into 128 first; merely cutting it down to a byte
    // gives 0xAC, which is 172 and has no glyph here.
    map[128] = Font_euro;
    // From here on the codes are the same in Latin-1 and in Unicode. They are not UTF-8 bytes:
    // this sign is C2 A7 in UTF-8, and looking up the two bytes one by one would give null for 194
    // and then the sign for 167. Text has to be decoded before it is looked up.
    map[167] = Font_sect;
    map[176] = Font_deg;
    // The raised digits use rows 0 to 4 only and advance by 4. There is none for a raised one, so
    // code 185 stays null.
    map[178] = Font_sup2;
    map[179] = Font_sup3;
    // This is the micro sign, U+00B5. The Greek letter mu is U+03BC, or 956, which does not fit in
    // a byte and so has no place in this table.
    map[181] = Font_micro;
    // The dots take row 0 in the outer columns, and row 1 stays dark there to set them apart. The
    // top bar therefore moves down from row 0 to row 1 and the letter is one row shorter than the
    // plain A.
    map[196] = Font_Auml;
    map[214] = Font_Ouml;
    map[220] = Font_Uuml;
    // The stem is FE, rows 1 to 7, so this letter reaches one row below the capitals.
    map[223] = Font_szlig;
    // The plain small a with bit 0 added in columns 1 and 3: 54 becomes 55. Two more pixels are
    // four more numbers, so the array grows from 30 entries to 34. The other two small umlauts are
    // made from their letters in the same way.
    map[228] = Font_auml;
    map[246] = Font_ouml;
    map[252] = Font_uuml;
    return map;
}

// Filled once, before main starts, and constant from then on, so any number of threads can read it
// without a lock. Initialisers of globals in other source files may run earlier than this one and
// would then find only nulls, so glyphs should not be looked up from there.
const std::array<const std::int32_t*, 256> kCharMap = Build_Map();

} // namespace

// The parameter type does the range check: an unsigned char is 0 to 255 and the array has 256
// entries. It also takes care of plain char where that is signed, as -28 arrives as 228. A wider
// parameter would need a check of its own. The result is null for a code without a glyph, which
// the caller has to test before reading the advance; otherwise it stays valid for the whole run.
const std::int32_t* Char_Glyph(unsigned char code) {
    return kCharMap[code];
}
