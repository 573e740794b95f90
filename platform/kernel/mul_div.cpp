#include <w16/kernel_misc.h>

#include <climits>
#include <cstdlib>

W16API int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long product = (long long)number * numerator;
  long long d = denominator;
  if (d < 0) {
    product = -product;
    d = -d;
  }
  // Half the divisor added away from zero rounds halves away from zero.
  long long q = product >= 0 ? (product + d / 2) / d : (product - d / 2) / d;
  if (q > INT_MAX || q < INT_MIN) return -1;
  return int(q);
}
