# Compile time against source size: gnuplot -e "data='...'; out='...'" compile-time.gp
set terminal pngcairo size 900,560 font ",11"
set output out
set title "Compile time against source size"
set xlabel "source size (KB)"
set ylabel "median time (ms)"
set key top left
set grid
plot data using 1:3 with linespoints title "start to finish (process)", \
     data using 1:2 with linespoints title "compile in process"
