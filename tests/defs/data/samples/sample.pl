#!/usr/bin/perl
# Counts the HTTP status codes of an access log.
use strict;
use warnings;

my %count;
my @lines = <STDIN>;
my $total = 0;

foreach my $line (@lines) {
    chomp $line;
    next unless $line =~ /"\s(\d{3})\s/;
    $count{$1}++;
    $total++;
}

sub report {
    my ($codes, $sum) = @_;
    for my $code (sort keys %$codes) {
        printf "%s %5d %5.1f%%\n", $code, $codes->{$code}, 100 * $codes->{$code} / $sum;
    }
    return scalar keys %$codes;
}

die "no requests\n" if $total == 0;
my $kinds = report(\%count, $total);
print "total: $total in $kinds kinds\n";

=pod

=head1 USAGE

  status.pl < access.log

=cut

exit 0;

=item report(\%count, $total)

Returns the number of kinds; it doesn't count a code twice.

=cut

report(\%count, 1);

=over 4

=back

=cut

print "done\n";
