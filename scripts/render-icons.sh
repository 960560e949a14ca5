#!/bin/sh
# Renders data/icons/yanlan.svg into the PNG sizes the desktop and the window use.
set -e
cd "$(dirname "$0")/../data/icons"
for size in 16 32 48 64 128 256; do
  convert -background none -density 300 yanlan.svg -resize ${size}x${size} yanlan-$size.png
done
