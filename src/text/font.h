// The editor's bitmap font: 108 proportional glyph tables on the 8-row module grid, and the map
// from single-byte Windows-1252 codes to them.
//
// A glyph table is: the advance width in columns, then one (column, row) pair per lit pixel, then -1.
// Every glyph but the space keeps its last advance column empty, so characters never touch.
#pragma once

#include <cstdint>

extern const std::int32_t Font_space[2];      // 32: space
extern const std::int32_t Font_excl[14];      // 33: exclamation mark
extern const std::int32_t Font_quot[10];      // 34: quotation mark
extern const std::int32_t Font_num[42];       // 35: number sign
extern const std::int32_t Font_dollar[36];    // 36: dollar sign
extern const std::int32_t Font_percnt[32];    // 37: percent sign
extern const std::int32_t Font_amp[30];       // 38: ampersand
extern const std::int32_t Font_apos[6];       // 39: apostrophe
extern const std::int32_t Font_lpar[16];      // 40: left parenthesis
extern const std::int32_t Font_rpar[16];      // 41: right parenthesis
extern const std::int32_t Font_ast[20];       // 42: asterisk
extern const std::int32_t Font_plus[20];      // 43: plus sign
extern const std::int32_t Font_comma[6];      // 44: comma
extern const std::int32_t Font_minus[12];     // 45: hyphen-minus
extern const std::int32_t Font_period[4];     // 46: full stop
extern const std::int32_t Font_sol[12];       // 47: solidus (slash)
extern const std::int32_t Font_0[40];         // 48: digit 0
extern const std::int32_t Font_1[28];         // 49: digit 1
extern const std::int32_t Font_2[30];         // 50: digit 2
extern const std::int32_t Font_3[30];         // 51: digit 3
extern const std::int32_t Font_4[28];         // 52: digit 4
extern const std::int32_t Font_5[36];         // 53: digit 5
extern const std::int32_t Font_6[34];         // 54: digit 6
extern const std::int32_t Font_7[24];         // 55: digit 7
extern const std::int32_t Font_8[36];         // 56: digit 8
extern const std::int32_t Font_9[34];         // 57: digit 9
extern const std::int32_t Font_colon[6];      // 58: colon
extern const std::int32_t Font_semi[8];       // 59: semicolon
extern const std::int32_t Font_lt[16];        // 60: less-than sign
extern const std::int32_t Font_equals[22];    // 61: equals sign
extern const std::int32_t Font_gt[16];        // 62: greater-than sign
extern const std::int32_t Font_quest[20];     // 63: question mark
extern const std::int32_t Font_commat[50];    // 64: commercial at
extern const std::int32_t Font_A[38];         // 65: capital A
extern const std::int32_t Font_B[42];         // 66: capital B
extern const std::int32_t Font_C[28];         // 67: capital C
extern const std::int32_t Font_D[38];         // 68: capital D
extern const std::int32_t Font_E[38];         // 69: capital E
extern const std::int32_t Font_F[30];         // 70: capital F
extern const std::int32_t Font_G[36];         // 71: capital G
extern const std::int32_t Font_H[36];         // 72: capital H
extern const std::int32_t Font_I[24];         // 73: capital I
extern const std::int32_t Font_J[26];         // 74: capital J
extern const std::int32_t Font_K[30];         // 75: capital K
extern const std::int32_t Font_L[24];         // 76: capital L
extern const std::int32_t Font_M[36];         // 77: capital M
extern const std::int32_t Font_N[36];         // 78: capital N
extern const std::int32_t Font_O[34];         // 79: capital O
extern const std::int32_t Font_P[32];         // 80: capital P
extern const std::int32_t Font_Q[36];         // 81: capital Q
extern const std::int32_t Font_R[38];         // 82: capital R
extern const std::int32_t Font_S[32];         // 83: capital S
extern const std::int32_t Font_T[24];         // 84: capital T
extern const std::int32_t Font_U[32];         // 85: capital U
extern const std::int32_t Font_V[28];         // 86: capital V
extern const std::int32_t Font_W[36];         // 87: capital W
extern const std::int32_t Font_X[28];         // 88: capital X
extern const std::int32_t Font_Y[22];         // 89: capital Y
extern const std::int32_t Font_Z[32];         // 90: capital Z
extern const std::int32_t Font_lsqb[24];      // 91: left square bracket
extern const std::int32_t Font_bsol[12];      // 92: reverse solidus (backslash)
extern const std::int32_t Font_rsqb[24];      // 93: right square bracket
extern const std::int32_t Font_circ[12];      // 94: circumflex accent
extern const std::int32_t Font_lowbar[12];    // 95: low line (underscore)
extern const std::int32_t Font_back_quote[6]; // 96: grave accent
extern const std::int32_t Font_a[30];         // 97: small a
extern const std::int32_t Font_b[34];         // 98: small b
extern const std::int32_t Font_c[24];         // 99: small c
extern const std::int32_t Font_d[34];         // 100: small d
extern const std::int32_t Font_e[32];         // 101: small e
extern const std::int32_t Font_f[24];         // 102: small f
extern const std::int32_t Font_g[36];         // 103: small g
extern const std::int32_t Font_h[30];         // 104: small h
extern const std::int32_t Font_i[20];         // 105: small i
extern const std::int32_t Font_j[18];         // 106: small j
extern const std::int32_t Font_k[26];         // 107: small k
extern const std::int32_t Font_l[16];         // 108: small l
extern const std::int32_t Font_m[34];         // 109: small m
extern const std::int32_t Font_n[26];         // 110: small n
extern const std::int32_t Font_o[26];         // 111: small o
extern const std::int32_t Font_p[30];         // 112: small p
extern const std::int32_t Font_q[30];         // 113: small q
extern const std::int32_t Font_r[18];         // 114: small r
extern const std::int32_t Font_s[28];         // 115: small s
extern const std::int32_t Font_t[22];         // 116: small t
extern const std::int32_t Font_u[26];         // 117: small u
extern const std::int32_t Font_v[20];         // 118: small v
extern const std::int32_t Font_w[26];         // 119: small w
extern const std::int32_t Font_x[20];         // 120: small x
extern const std::int32_t Font_y[32];         // 121: small y
extern const std::int32_t Font_z[28];         // 122: small z
extern const std::int32_t Font_lcub[16];      // 123: left curly bracket
extern const std::int32_t Font_verbar[16];    // 124: vertical line
extern const std::int32_t Font_rcub[16];      // 125: right curly bracket
extern const std::int32_t Font_tilde[10];     // 126: tilde
extern const std::int32_t Font_euro[36];      // 128: euro sign
extern const std::int32_t Font_sect[34];      // 167: section sign
extern const std::int32_t Font_deg[18];       // 176: degree sign
extern const std::int32_t Font_sup2[18];      // 178: superscript two
extern const std::int32_t Font_sup3[16];      // 179: superscript three
extern const std::int32_t Font_micro[26];     // 181: micro sign
extern const std::int32_t Font_Auml[38];      // 196: capital A with diaeresis
extern const std::int32_t Font_Ouml[34];      // 214: capital O with diaeresis
extern const std::int32_t Font_Uuml[28];      // 220: capital U with diaeresis
extern const std::int32_t Font_szlig[38];     // 223: sharp s
extern const std::int32_t Font_auml[34];      // 228: small a with diaeresis
extern const std::int32_t Font_ouml[30];      // 246: small o with diaeresis
extern const std::int32_t Font_uuml[30];      // 252: small u with diaeresis

// The glyph table of a Windows-1252 code, or nullptr for the codes the font has no glyph for: the
// controls 0..31, 127, and every code above 128 but 167, 176, 178, 179, 181, 196, 214, 220, 223,
// 228, 246 and 252.
const std::int32_t* Char_Glyph(unsigned char code);
