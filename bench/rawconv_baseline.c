/* The plain C form of the raw log conversion, the yardstick of the benchmark: the frame walk
 * with fgetc and fread, and every item with fprintf, on default stdio buffers. It writes the same
 * two tables as rawconv. Usage: rawconv_baseline INPUT REPORT PVT */
#include <stdio.h>

/* The bytes are joined as unsigned, so a first byte of 0x80 or more does not overflow a signed
   shift. The step through int then makes the top bit the sign even where long has 64 bits: FF FF
   FF FE gives -2. */
static long be32(const unsigned char *b) {
  return (long)(int)(((unsigned)b[0] << 24) | ((unsigned)b[1] << 16) | ((unsigned)b[2] << 8) | b[3]);
}
static unsigned be16(const unsigned char *b) { return (unsigned)((b[0] << 8) | b[1]); }

/* Rounds halves up, then prints `capped` for 100 or more: 99.49 prints as 99 through the format,
   while 99.5 becomes 100 and takes the capped text. */
static void dop(FILE *out, float value, const char *format, const char *capped) {
  int t = (int)(value + 0.5);
  if (t < 100) fprintf(out, format, t); else fputs(capped, out);
}

/* Keeps the fields of the latest 81 and 82 and writes a line to both tables when an 83 completes
   the set. `have` records what has come since the last 83: bit 1 for an 81, bit 2 for an 82. */
int main(int argc, char **argv) {
  FILE *in, *rep, *pvt;
  unsigned char buf[1032];
  unsigned have = 0, posfmt = 0, velfmt = 0, dr = 0, newfix = 0, err = 0, sats = 0, tracked = 0;
  long tow = 0, prevtow = 0, pa = 0, pb = 0, pc = 0, tod = 0;
  int va = 0, vb = 0, vc = 0;
  float pdop = 0, hdop = 0, vdop = 0;
  unsigned char prn[10] = {0};
  unsigned state[10] = {0}, cprn[10] = {0}, sig[10] = {0};
  int i, status = 0;
  if (argc != 4) return 2;
  in = fopen(argv[1], "rb");
  rep = fopen(argv[2], "w");
  pvt = fopen(argv[3], "w");
  if (!in || !rep || !pvt) return 1;
  fprintf(rep, " REP     POS\r\n");
  fprintf(rep, " tod     tow               POS                   VEL                                10 "
               "channels of status/prn/(snr/3)                              f/d/fs/ns fix-sats "
               "pdop/hdop/vdop/err\r\n");
  for (i = 0; i < 184; i++) fputc('-', rep);
  fprintf(rep, "\r\n");
  for (;;) {
    int f = fgetc(in), g = 0;
    unsigned length, total;
    unsigned char sum = 0;
    if (f == '$') g = fgetc(in);
    /* End of file is tested before the sync, since a failed fgetc also fails the comparison below
       and would loop forever. */
    if (feof(in)) break;
    if (f != '$' || g != '$') continue;
    buf[0] = buf[1] = '$';
    buf[2] = (unsigned char)fgetc(in);
    buf[3] = (unsigned char)fgetc(in);
    if (feof(in)) break;
    length = be16(buf + 2);
    /* Only these lengths pass, and the largest, 1028 plus 4 header bytes, exactly fills buf; the
       test must therefore precede the fread. After a rejected length the search goes on behind the
       four bytes already taken. */
    if (length != 12 && length != 20 && length != 46 && length != 70 && length != 1028) continue;
    if (fread(buf + 4, 1, length, in) != length) break;
    total = length + 4;
    /* The XOR runs from the first sync byte up to the checksum, leaving out the checksum itself
       and the line feed. */
    for (i = 0; i < (int)total - 2; i++) sum ^= buf[i];
    if (buf[total - 1] != '\n' || sum != buf[total - 2]) continue;
    if (buf[4] == 0x81 && total == 50) {
      posfmt = buf[5] & 0x60;
      velfmt = buf[5] & 0x10;
      dr = (buf[6] >> 2) & 1;
      tow = be32(buf + 7);
      /* Compared with the 81 before it, so a fix sent twice shows 0 the second time. */
      newfix = tow != prevtow;
      prevtow = tow;
      pa = be32(buf + 11);
      pb = be32(buf + 15);
      /* In format 0x60 the third value is a signed 16-bit number, so FF CE reads as -50; the other
         formats use all four bytes. */
      pc = posfmt == 0x60 ? (long)(short)be16(buf + 19) : be32(buf + 19);
      va = (short)be16(buf + 23);
      vb = (short)be16(buf + 25);
      vc = (short)be16(buf + 27);
      pdop = (float)(be16(buf + 29) * 0.01);
      hdop = (float)(be16(buf + 31) * 0.01);
      vdop = (float)(be16(buf + 33) * 0.01);
      err = be16(buf + 35);
      sats = buf[37];
      for (i = 0; i < 10; i++) prn[i] = buf[38 + i];
      have |= 1;
    } else if (buf[4] == 0x82 && total == 16) {
      tod = ((long)buf[10] * 60 + buf[11]) * 60 + buf[12];
      have |= 2;
    } else if (buf[4] == 0x83 && total == 74) {
      /* An 83 without both other frames writes nothing, yet `have` is cleared all the same, so
         halves of two epochs are not joined. */
      if (have == 3) {
        tracked = buf[11];
        for (i = 0; i < 10; i++) {
          state[i] = buf[12 + 6 * i];
          cprn[i] = buf[13 + 6 * i];
          sig[i] = buf[14 + 6 * i];
        }
        fprintf(rep, "%5ld %8.1lf", tod, tow * 0.001);
        fprintf(pvt, "%8.1lf", tow * 0.001);
        if (posfmt == 0x00 || posfmt == 0x20) {
          fprintf(rep, "%10.5lf %10.5lf %5ld", pa * 1e-7, pb * 1e-7, pc);
          fprintf(pvt, "%10.5lf %10.5lf %5ld", pa * 1e-7, pb * 1e-7, pc);
        } else {
          fprintf(rep, " %8ld %8ld %8ld", pa, pb, pc);
          fprintf(pvt, " %8ld %8ld %8ld", pa, pb, pc);
        }
        if (velfmt) {
          /* Integer division drops the fraction towards zero: -1239 prints as -123. */
          fprintf(rep, " %4d %4d %4d", va / 10, vb / 10, vc / 10);
          fprintf(pvt, " %4d %4d %4d\r\n", va / 10, vb / 10, vc / 10);
        } else {
          /* vb was stored as signed; the cast brings back its unsigned range, so 35999, held as
             -29537, is scaled to 359.99 again. */
          fprintf(rep, " %8.1lf %5.1lf", va * 0.1, (unsigned short)vb * 0.01);
          fprintf(pvt, " %8.1lf %5.1lf\r\n", va * 0.1, (unsigned short)vb * 0.01);
        }
        for (i = 0; i < 10; i++) {
          if (state[i]) fprintf(rep, " %02x/%02d/%02d", state[i], cprn[i], sig[i] / 3);
          else fprintf(rep, " 00/00/00");
        }
        fprintf(rep, " %1d/%1d/%02d/%02d", newfix, dr, sats, tracked);
        /* sats comes from the log and may exceed 10, the size of prn, hence the second bound. */
        for (i = 0; i < (int)sats && i < 10; i++) fprintf(rep, "/%02d", prn[i]);
        dop(rep, pdop, " %02d/", " 99/");
        dop(rep, hdop, "%02d/", "99/");
        dop(rep, vdop, "%02d/", "99/");
        if (err < 1000) fprintf(rep, "%03d\r\n", err); else fprintf(rep, "999\r\n");
      }
      have = 0;
    }
  }
  /* Buffered output may first fail when fclose flushes it, so its result decides the exit status. */
  if (fclose(rep) != 0 || fclose(pvt) != 0) status = 1;
  fclose(in);
  return status;
}
