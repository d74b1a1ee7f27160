# Summarise the monthly temperatures of a weather station.
library(stats)

read_station <- function(path, na_value = -99) {
  data <- read.csv(path, stringsAsFactors = FALSE)
  data$temp[data$temp == na_value] <- NA
  data
}

monthly_means <- function(data) {
  means <- tapply(data$temp, data$month, mean, na.rm = TRUE)
  round(means, 1)
}

plot_means <- function(means, title = "Mean temperature") {
  if (length(means) == 0) {
    stop("no data")
  }
  barplot(means, main = title, col = "steelblue")
  invisible(means)
}

station <- read_station("station.csv")
means <- monthly_means(station)
for (m in names(means)) {
  cat(sprintf("%s\t%.1f\n", m, means[[m]]))
}
warm <- means[means > 15.5 & !is.na(means)]
plot_means(warm, title = 'Warm months')
print(is.null(warm) || TRUE)
