#!/bin/sh
# Makes the BMP fixtures of the board tests with ImageMagick, an encoder and
# decoder independent of ours, and the pixels ImageMagick reads back from
# each file (raw RGBA, rows from the top). Run once; the output is committed.
#
# knight24: 46x46, 24 bits (138-byte rows padded to 140), the black knight
#   of DejaVu Sans on magenta, with a red pixel and a 255,0,254 pixel at
#   (1,1) and (2,1): both share channels with the magenta key.
# knight8, knight4, knight1: the same with a colour table (8, 4, 1 bits).
# knight4core: 4 bits with the 12-byte core header (3-byte table entries).
# knight32: 32 bits with an alpha channel (124-byte header, channel masks).
set -e
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
knight=$(printf '\342\231\236')
convert -size 46x46 xc:magenta -font "$font" -pointsize 40 -fill black -gravity center \
  -annotate +0+0 "$knight" -fill red -draw "point 1,1" -fill '#ff00fe' -draw "point 2,1" \
  -type truecolor BMP3:knight24.bmp
convert knight24.bmp -colors 200 -type palette -compress none BMP3:knight8.bmp
convert knight24.bmp -colors 16 -type palette -compress none BMP3:knight4.bmp
convert knight24.bmp -monochrome -compress none BMP3:knight1.bmp
convert knight24.bmp -colors 16 -compress none BMP2:knight4core.bmp
convert -size 46x46 xc:none -font "$font" -pointsize 40 -fill black -gravity center \
  -annotate +0+0 "$knight" -define bmp:format=bmp4 BMP:knight32.bmp
for f in knight24 knight8 knight4 knight1 knight4core knight32; do
  convert "$f.bmp" -depth 8 "rgba:$f.rgba"
done
