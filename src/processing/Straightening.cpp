#include "processing/Straightening.h"

#include <algorithm>
#include <cmath>

long double Xc[8] = {};

namespace {

struct Paar {
    long double sx, sy, tx, ty;
};

Paar g_paare[kRaddrizzamentomassimo];
int g_anzahl = 0;

// Twice the signed area of the triangle: zero when the points are on a line.
long double Flaeche(long double ax, long double ay, long double bx, long double by, long double cx, long double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Whether three of the four points lie on one line (or two coincide), with
// a tolerance relative to the points' extent.
bool Entartet(const long double (&x)[4], const long double (&y)[4]) {
    long double ausdehnung = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) ausdehnung = std::max(ausdehnung, std::hypot(x[i] - x[j], y[i] - y[j]));
    if (!(ausdehnung > 0)) return true;
    const long double grenze = ausdehnung * ausdehnung * 1e-9L;
    const int dreiecke[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (const auto& d : dreiecke)
        if (std::fabs(Flaeche(x[d[0]], y[d[0]], x[d[1]], y[d[1]], x[d[2]], y[d[2]])) <= grenze) return true;
    return false;
}

}  // namespace

void Inizializzacalcoloraddizzamento() { g_anzahl = 0; }

bool Aggiungicoordinate(long double sx, long double sy, long double tx, long double ty) {
    if (g_anzahl >= kRaddrizzamentomassimo) return false;
    g_paare[g_anzahl++] = Paar{sx, sy, tx, ty};
    return true;
}

OSErr Calcolaraddrizzamento() {
    if (g_anzahl < 4) return paramErr;
    if (g_anzahl == 4) {
        long double sx[4], sy[4], tx[4], ty[4];
        for (int i = 0; i < 4; ++i) sx[i] = g_paare[i].sx, sy[i] = g_paare[i].sy, tx[i] = g_paare[i].tx, ty[i] = g_paare[i].ty;
        if (Entartet(sx, sy) || Entartet(tx, ty)) return paramErr;
    }
    // Two equation rows per pair over the unknowns c0 to c7; the normal
    // matrix N = AᵀA and r = Aᵀb are summed row by row.
    long double n[8][8] = {}, r[8] = {};
    auto zeile = [&](const long double (&a)[8], long double b) {
        for (int i = 0; i < 8; ++i) {
            r[i] += a[i] * b;
            for (int j = 0; j < 8; ++j) n[i][j] += a[i] * a[j];
        }
    };
    for (int k = 0; k < g_anzahl; ++k) {
        const Paar& p = g_paare[k];
        const long double a1[8] = {p.sx, 0, p.sy, 0, 1, 0, -p.sx * p.tx, -p.sy * p.tx};
        const long double a2[8] = {0, p.sx, 0, p.sy, 0, 1, -p.sx * p.ty, -p.sy * p.ty};
        zeile(a1, p.tx);
        zeile(a2, p.ty);
    }
    // Gauss-Jordan inversion in place, row by row without pivoting (the
    // normal matrix of points in general position is positive definite). A
    // pivot that vanishes against its row's size means the points fix no
    // transformation.
    for (int i = 0; i < 8; ++i) {
        long double groesse = 0;
        for (int j = 0; j < 8; ++j) groesse = std::max(groesse, std::fabs(n[i][j]));
        const long double pivot = n[i][i];
        if (!(std::fabs(pivot) > groesse * 1e-15L) || !std::isfinite(pivot)) return paramErr;
        n[i][i] = 1;
        for (int j = 0; j < 8; ++j) n[i][j] /= pivot;
        for (int k = 0; k < 8; ++k) {
            if (k == i) continue;
            const long double f = n[k][i];
            n[k][i] = 0;
            for (int j = 0; j < 8; ++j) n[k][j] -= f * n[i][j];
        }
    }
    long double c[8];
    for (int i = 0; i < 8; ++i) {
        c[i] = 0;
        for (int j = 0; j < 8; ++j) c[i] += n[i][j] * r[j];
        if (!std::isfinite(c[i])) return paramErr;
    }
    std::copy(c, c + 8, Xc);
    return noErr;
}

bool Raddrizzacoordinate(long double x, long double y, long double& tx, long double& ty) {
    const long double nenner = Xc[6] * x + Xc[7] * y + 1;
    if (nenner == 0) return false;
    tx = (Xc[0] * x + Xc[2] * y + Xc[4]) / nenner;
    ty = (Xc[1] * x + Xc[3] * y + Xc[5]) / nenner;
    return true;
}
